#pragma once
// DarireruControlArguments: one event the sync client hands the sync core through its control
// function, and the operation name and payload each event is sent as:
//
//   event                  operation               payload
//   start                  "start"                 text: the StartSyncIteration JSON
//   textLine               "line_text"             text: the line as received, no terminator
//   binaryLine             "line_binary"           blob: the line's bytes
//   updateSubscriptions    "update_subscriptions"  text: JSON array of stream keys ([] if none)
//   stop                   "stop"                  NULL
//   completedUpload        "completed_upload"      NULL
//   didRefreshToken        "refreshed_token"       NULL
//   connectionEstablished  "connection"            text "established"
//   responseStreamEnd      "connection"            text "end"
//
// SubscriptionChangeRequest is the payload of the core's "subscriptions" operation, which the
// stream subscriptions send on their own (core_control.h).
//
// Payload JSON is compact, keys in the order given here. Plain values; safe to pass between
// threads.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/db/darireru_data_type.h"
#include "engine/db/json_value.h"
#include "engine/db/schema.h"
#include "engine/db/stream_key.h"
#include "engine/status/bucket_priority.h"

namespace dz::engine {

// The payload of "start". JSON keys: "parameters", "schema", "include_defaults",
// "active_streams", "app_metadata", all always written ({} or [] when empty).
struct StartSyncIteration {
  JsonValue::Object parameters;
  Schema schema{{}};
  bool includeDefaults = true;
  std::vector<StreamKey> activeStreams;
  std::map<std::string, std::string> appMetadata;
};

void to_json(nlohmann::ordered_json& json, const StartSyncIteration& start);

class DarireruControlArguments {
 public:
  struct Start {
    StartSyncIteration start;
  };
  struct TextLine {
    std::string line;
  };
  struct BinaryLine {
    Bytes line;
  };
  struct UpdateSubscriptions {
    std::vector<StreamKey> streams;
  };
  struct Stop {};
  struct CompletedUpload {};
  struct DidRefreshToken {};
  struct ConnectionEstablished {};
  struct ResponseStreamEnd {};

  // Cases in declaration order.
  using Case = std::variant<Start, TextLine, BinaryLine, UpdateSubscriptions, Stop,
                            CompletedUpload, DidRefreshToken, ConnectionEstablished,
                            ResponseStreamEnd>;

  static DarireruControlArguments start(StartSyncIteration start) { return {Start{std::move(start)}}; }
  static DarireruControlArguments textLine(std::string line) { return {TextLine{std::move(line)}}; }
  static DarireruControlArguments binaryLine(Bytes line) { return {BinaryLine{std::move(line)}}; }
  static DarireruControlArguments updateSubscriptions(std::vector<StreamKey> streams) {
    return {UpdateSubscriptions{std::move(streams)}};
  }
  static DarireruControlArguments stop() { return {Stop{}}; }
  static DarireruControlArguments completedUpload() { return {CompletedUpload{}}; }
  static DarireruControlArguments didRefreshToken() { return {DidRefreshToken{}}; }
  static DarireruControlArguments connectionEstablished() { return {ConnectionEstablished{}}; }
  static DarireruControlArguments responseStreamEnd() { return {ResponseStreamEnd{}}; }

  Case value;
};

// The two SQL parameters of one control call: the operation name and the payload (nullopt binds
// NULL).
struct ControlCall {
  std::string operation;
  std::optional<DarireruDataType> payload;
};

// Encodes an event. Throws what encoding its JSON throws (DarireruError::operationFailed for a
// NaN or infinite number, or a schema that cannot be written).
ControlCall encodeControlCall(const DarireruControlArguments& arguments);

// The payload of the core's "subscriptions" operation:
//   subscribe:   {"subscribe": {"stream": key, "ttl": seconds, "priority": code}}, "ttl" and
//                "priority" each left out when absent;
//   unsubscribe: {"unsubscribe": key}.
struct SubscriptionChangeRequest {
  struct Subscribe {
    StreamKey stream;
    std::optional<std::int64_t> ttl;
    std::optional<BucketPriority> priority;
  };
  struct Unsubscribe {
    StreamKey stream;
  };

  static SubscriptionChangeRequest subscribe(StreamKey stream, std::optional<std::int64_t> ttl = {},
                                             std::optional<BucketPriority> priority = {}) {
    return {Subscribe{std::move(stream), ttl, priority}};
  }
  static SubscriptionChangeRequest unsubscribe(StreamKey stream) {
    return {Unsubscribe{std::move(stream)}};
  }

  std::variant<Subscribe, Unsubscribe> value;
};

void to_json(nlohmann::ordered_json& json, const SubscriptionChangeRequest& request);

}  // namespace dz::engine
