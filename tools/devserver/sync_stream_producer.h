#pragma once
// SyncStreamProducer: writes one client's sync stream as JSON lines in the sync line protocol:
// a token_expires_in line first; then a checkpoint with every bucket, the operations the client
// lacks as data lines (buckets of higher priority first, each priority but the last closed by a
// partial checkpoint_complete), and checkpoint_complete; then, whenever the data set or the
// client's write checkpoint changes, a checkpoint_diff with the changed buckets, their new
// operations and checkpoint_complete (a write through this server wakes the stream at once; one
// through another server on the same file is found within the follow interval). token_expires_in comes again each keepalive interval,
// whatever else the stream sends meanwhile (between lines: a data line is never split), so a
// busy stream's client learns in time that its token runs out. When the token runs out it sends
// token_expires_in 0 and ends the body.
//
// Runs on the server's I/O thread, one per open stream.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "devserver/fault_switches.h"

namespace dz::devserver {

class DevServer;
class RouteContext;

// What the client's request body says about it.
struct SyncStreamRequest {
  std::string clientId;
  std::map<std::string, std::int64_t> after;  // bucket -> last op id the client holds

  // Reads the request body; throws std::invalid_argument when it is not the expected JSON.
  static SyncStreamRequest parse(const std::string& body);
};

class SyncStreamProducer {
 public:
  // `fault` is malformedLine or dropStream, or nothing.
  SyncStreamProducer(DevServer& server, RouteContext& context, SyncStreamRequest request,
                     std::optional<Fault> fault);

  // Writes the body until the token runs out, a fault ends it or the client goes.
  boost::asio::awaitable<void> run();

 private:
  void emit(const std::string& line);
  boost::asio::awaitable<bool> flush();
  // Sends what the client lacks up to `upTo`. False when the stream is to end.
  boost::asio::awaitable<bool> sendCheckpoint(std::int64_t upTo,
                                              std::optional<std::int64_t> writeCheckpoint);
  std::int64_t secondsLeft() const;
  // Emits token_expires_in with the seconds left, and again once the keepalive interval passed.
  void emitNotice();
  void emitNoticeIfDue();

  DevServer& server_;
  RouteContext& context_;
  SyncStreamRequest request_;
  std::optional<Fault> fault_;
  std::chrono::steady_clock::time_point tokenExpiry_;
  std::chrono::steady_clock::time_point nextNotice_;
  std::string pending_;
  bool sentCheckpoint_ = false;
  std::map<std::string, std::int64_t> sentCounts_;
};

}  // namespace dz::devserver
