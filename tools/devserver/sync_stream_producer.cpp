#include "devserver/sync_stream_producer.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

// Bytes gathered before they are written as one chunk: large chunks keep the writes (and the
// client's reads) few.
constexpr std::size_t kFlushSize = 256 * 1024;
// Operations gathered between two checks of the chunk's size.
constexpr std::int64_t kOpsPerBatch = 2000;

std::int64_t parseOpId(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return std::stoll(value.get<std::string>());
  throw std::invalid_argument("\"after\" is not an op id");
}

}  // namespace

SyncStreamRequest SyncStreamRequest::parse(const std::string& body) {
  const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("client_id") || !json["client_id"].is_string()) {
    throw std::invalid_argument("The body needs a text \"client_id\"");
  }
  SyncStreamRequest request;
  request.clientId = json["client_id"].get<std::string>();
  if (json.contains("buckets") && json["buckets"].is_array()) {
    for (const auto& bucket : json["buckets"]) {
      request.after[bucket.at("name").get<std::string>()] = parseOpId(bucket.at("after"));
    }
  }
  return request;
}

SyncStreamProducer::SyncStreamProducer(DevServer& server, RouteContext& context,
                                       SyncStreamRequest request, std::optional<Fault> fault)
    : server_(server),
      context_(context),
      request_(std::move(request)),
      fault_(fault),
      tokenExpiry_(std::chrono::steady_clock::now() + server.options().tokenLifetime) {}

void SyncStreamProducer::emit(const std::string& line) {
  pending_ += line;
  pending_ += '\n';
}

asio::awaitable<bool> SyncStreamProducer::flush() {
  if (pending_.empty()) co_return true;
  // Nothing is emitted while the chunk is written, so the bytes are written from where they
  // were gathered, and the buffer keeps its room for the next chunk.
  const bool written = co_await context_.writeChunk(pending_);
  pending_.clear();
  co_return written;
}

void SyncStreamProducer::emitNotice() {
  emit(Json{{"token_expires_in", std::max<std::int64_t>(secondsLeft(), 0)}}.dump());
  nextNotice_ = std::chrono::steady_clock::now() + server_.options().keepaliveInterval;
}

void SyncStreamProducer::emitNoticeIfDue() {
  if (std::chrono::steady_clock::now() >= nextNotice_) emitNotice();
}

std::int64_t SyncStreamProducer::secondsLeft() const {
  return std::chrono::ceil<std::chrono::seconds>(tokenExpiry_ - std::chrono::steady_clock::now())
      .count();
}

asio::awaitable<bool> SyncStreamProducer::sendCheckpoint(
    std::int64_t upTo, std::optional<std::int64_t> writeCheckpoint) {
  const auto buckets = server_.data().buckets(upTo);
  const std::string lastOpId = std::to_string(upTo);

  Json checkpoint{{"last_op_id", lastOpId}};
  if (writeCheckpoint) checkpoint["write_checkpoint"] = std::to_string(*writeCheckpoint);
  Json listed = Json::array();
  for (const auto& bucket : buckets) {
    auto sent = sentCounts_.find(bucket.name);
    if (sentCheckpoint_ && sent != sentCounts_.end() && sent->second == bucket.count) continue;
    listed.push_back(
        {{"bucket", bucket.name}, {"priority", bucket.priority}, {"count", bucket.count}});
    sentCounts_[bucket.name] = bucket.count;
  }
  if (sentCheckpoint_) {
    checkpoint["updated_buckets"] = std::move(listed);
    checkpoint["removed_buckets"] = Json::array();
    emit(Json{{"checkpoint_diff", std::move(checkpoint)}}.dump());
  } else {
    checkpoint["buckets"] = std::move(listed);
    emit(Json{{"checkpoint", std::move(checkpoint)}}.dump());
  }
  sentCheckpoint_ = true;

  if (fault_ == Fault::dropStream) {
    co_await flush();
    context_.drop();
    co_return false;
  }

  const std::int64_t perLine = std::max<std::int64_t>(server_.options().opsPerDataLine, 1);
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    const auto& bucket = buckets[i];
    const std::string linePrefix =
        R"({"data":{"bucket":)" + Json(bucket.name).dump() + R"(,"ops":[)";
    std::int64_t& after = request_.after[bucket.name];
    for (;;) {
      // The lines are written straight from the log into the pending bytes, `perLine` ops
      // each, as the log keeps them serialised; a batch's last line ends with it.
      const std::int64_t read = server_.data().forEachOperationRun(
          bucket.name, after, upTo, perLine, kOpsPerBatch, [&](const OperationRun& run) {
            pending_ += linePrefix;
            pending_ += run.json;
            pending_ += "]}}\n";
            after = run.lastOpId;
          });
      if (read == 0) break;
      if (pending_.size() >= kFlushSize) {
        emitNoticeIfDue();
        if (!co_await flush()) co_return false;
      }
    }
    const bool lastOfPriority =
        i + 1 == buckets.size() || buckets[i + 1].priority != bucket.priority;
    if (lastOfPriority && i + 1 < buckets.size()) {
      emit(Json{{"checkpoint_complete", {{"last_op_id", lastOpId}, {"priority", bucket.priority}}}}
               .dump());
    }
  }
  emit(Json{{"checkpoint_complete", {{"last_op_id", lastOpId}}}}.dump());
  co_return co_await flush();
}

asio::awaitable<void> SyncStreamProducer::run() {
  emitNotice();
  if (fault_ == Fault::malformedLine) emit(R"({"checkpoint": {"last_op_id": )");

  std::int64_t sentUpTo = -1;
  std::optional<std::int64_t> sentWriteCheckpoint;
  for (;;) {
    const auto seen = server_.changeVersion();
    // The write checkpoint is read first: it is handed out after the client's writes were
    // applied, so the op id read after it covers them and the line that carries it reflects
    // every write it stands for.
    const auto writeCheckpoint = server_.data().writeCheckpoint(request_.clientId);
    const std::int64_t upTo = server_.data().lastOpId();
    if (upTo != sentUpTo || writeCheckpoint != sentWriteCheckpoint) {
      if (!co_await sendCheckpoint(upTo, writeCheckpoint)) co_return;
      sentUpTo = upTo;
      sentWriteCheckpoint = writeCheckpoint;
    }
    emitNoticeIfDue();
    if (!co_await flush()) co_return;

    const std::int64_t left = secondsLeft();
    if (left <= 0) {
      emit(Json{{"token_expires_in", 0}}.dump());
      if (co_await flush()) co_await context_.endChunks();
      co_return;
    }
    // The notice is due by the clock, not by silence: a stream that is never idle must still
    // tell the client in time that its token runs out.
    // It also wakes each follow interval, to find what another server wrote to the file.
    const auto now = std::chrono::steady_clock::now();
    const auto wake = std::min({nextNotice_, tokenExpiry_, now + server_.options().followInterval});
    co_await server_.waitForChange(seen, wake - now);
    emitNoticeIfDue();
  }
}

}  // namespace dz::devserver
