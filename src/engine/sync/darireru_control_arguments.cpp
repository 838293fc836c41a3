/*
 * Turns sync events and subscription changes into the operation name and payload that the SQL
 * control function receives. encodeControlCall picks the operation by the event's variant case
 * and, for a start, serialises through the to_json overload here, which nlohmann finds by argument
 * type. Subscription changes have only a to_json, since their caller supplies the operation name.
 * The JSON is built as ordered_json, so the order of the assignments is the order of the keys in
 * the text.
 */
#include "engine/sync/darireru_control_arguments.h"

#include "engine/db/schema_json.h"

namespace dz::engine {
namespace {

using nlohmann::ordered_json;

// Merges several lambdas into one visitor whose overloads std::visit chooses from by type. A
// variant case that no lambda accepts is a compile error, so a new event cannot be forgotten here.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

DarireruDataType text(std::string value) { return DarireruDataType{std::move(value)}; }

}  // namespace

// The containers start as explicit object() and array() values because a default-constructed JSON
// value would be written as null when nothing is added.
void to_json(ordered_json& json, const StartSyncIteration& start) {
  ordered_json parameters = ordered_json::object();
  for (const auto& [name, value] : start.parameters) parameters[name] = value;
  ordered_json metadata = ordered_json::object();
  for (const auto& [name, value] : start.appMetadata) metadata[name] = value;
  ordered_json streams = ordered_json::array();
  for (const StreamKey& key : start.activeStreams) streams.push_back(key);
  json = ordered_json::object();
  json["parameters"] = std::move(parameters);
  json["schema"] = start.schema;
  json["include_defaults"] = start.includeDefaults;
  json["active_streams"] = std::move(streams);
  json["app_metadata"] = std::move(metadata);
}

void to_json(ordered_json& json, const SubscriptionChangeRequest& request) {
  std::visit(Overloaded{[&](const SubscriptionChangeRequest::Subscribe& subscribe) {
                          ordered_json body = ordered_json::object();
                          body["stream"] = subscribe.stream;
                          // Tests presence, not value: a ttl of 0 is still written, and only an
                          // absent one drops the key.
                          if (subscribe.ttl) body["ttl"] = *subscribe.ttl;
                          if (subscribe.priority) body["priority"] = subscribe.priority->priorityCode;
                          // A braced list holding one string-keyed pair becomes an object with
                          // that single key, not an array.
                          json = {{"subscribe", std::move(body)}};
                        },
                        [&](const SubscriptionChangeRequest::Unsubscribe& unsubscribe) {
                          json = {{"unsubscribe", ordered_json(unsubscribe.stream)}};
                        }},
             request.value);
}

ControlCall encodeControlCall(const DarireruControlArguments& arguments) {
  using Args = DarireruControlArguments;
  return std::visit(
      Overloaded{
          [](const Args::Start& start) {
            return ControlCall{"start", text(ordered_json(start.start).dump())};
          },
          [](const Args::TextLine& line) { return ControlCall{"line_text", text(line.line)}; },
          [](const Args::BinaryLine& line) {
            // Stored as Bytes rather than a string, which is what keeps the payload a blob instead
            // of text.
            return ControlCall{"line_binary", DarireruDataType{line.line}};
          },
          [](const Args::UpdateSubscriptions& update) {
            ordered_json streams = ordered_json::array();
            for (const StreamKey& key : update.streams) streams.push_back(key);
            return ControlCall{"update_subscriptions", text(streams.dump())};
          },
          [](const Args::Stop&) { return ControlCall{"stop", std::nullopt}; },
          [](const Args::CompletedUpload&) { return ControlCall{"completed_upload", std::nullopt}; },
          [](const Args::DidRefreshToken&) { return ControlCall{"refreshed_token", std::nullopt}; },
          [](const Args::ConnectionEstablished&) {
            // Shares its operation with the end of the response; the payload text alone tells the
            // two events apart.
            return ControlCall{"connection", text("established")};
          },
          [](const Args::ResponseStreamEnd&) { return ControlCall{"connection", text("end")}; }},
      arguments.value);
}

}  // namespace dz::engine
