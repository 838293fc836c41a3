/*
 * Each bucket is one growing string of comma-separated JSON objects beside two parallel arrays, op
 * ids and end offsets, so a range of op ids turns into a slice of the string. append() extends all
 * three, forgetAfter() cuts them back to the same operation, and count() and forEachRun() find
 * their bounds by binary search. That search relies on op ids arriving in ascending order.
 */
#include "devserver/operation_log.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace dz::devserver {
namespace {

// Appends `text` as a JSON string. Texts with nothing to escape, which is every name and id the
// server stores in practice, are copied between quotes without going through a JSON value.
void appendJsonString(std::string& out, std::string_view text) {
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and every
  // non-ASCII name would take the slow path.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (!plain) {
    out += nlohmann::json(std::string(text)).dump();
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

void OperationLog::append(const std::string& bucket, std::int64_t opId, std::string_view op,
                          std::string_view type, std::string_view rowId,
                          std::optional<std::string_view> data) {
  std::string json = R"({"op_id":")";
  // An int64 needs at most 20 characters, sign included. to_chars writes no terminator, so the
  // length comes from written.ptr.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, opId);
  json.append(digits, written.ptr);
  json += R"(","op":)";
  appendJsonString(json, op);
  json += R"(,"type":)";
  appendJsonString(json, type);
  json += R"(,"id":)";
  appendJsonString(json, rowId);
  if (data) {
    json += R"(,"data":)";
    json += *data;
  }
  json += '}';

  auto found = buckets_.find(bucket);
  if (found == buckets_.end()) found = buckets_.emplace(bucket, Bucket{}).first;
  Bucket& logged = found->second;
  // The comma belongs to neither object: after objects of 40 and 50 bytes, ends holds 40 and 91,
  // and the second begins at 41.
  if (!logged.opIds.empty()) logged.json += ',';
  logged.json += json;
  logged.opIds.push_back(opId);
  logged.ends.push_back(logged.json.size());
  lastOpId_ = opId;
}

void OperationLog::forgetAfter(std::int64_t opId) {
  for (auto& [name, logged] : buckets_) {
    const auto kept = static_cast<std::size_t>(
        std::upper_bound(logged.opIds.begin(), logged.opIds.end(), opId) - logged.opIds.begin());
    logged.opIds.resize(kept);
    logged.ends.resize(kept);
    // Cutting at the last kept end also drops the comma after it; the next append() writes its
    // own.
    logged.json.resize(kept == 0 ? 0 : logged.ends.back());
  }
  // A bound above the last op id must not raise it: with 7 last, forgetAfter(9) leaves 7.
  lastOpId_ = std::min(lastOpId_, opId);
}

std::int64_t OperationLog::count(const std::string& bucket, std::int64_t upTo) const {
  const auto found = buckets_.find(bucket);
  if (found == buckets_.end()) return 0;
  const auto& opIds = found->second.opIds;
  return std::upper_bound(opIds.begin(), opIds.end(), upTo) - opIds.begin();
}

std::int64_t OperationLog::forEachRun(const std::string& bucket, std::int64_t after,
                                      std::int64_t upTo, std::int64_t perRun, std::int64_t limit,
                                      const std::function<void(const OperationRun&)>& visit) const {
  const auto found = buckets_.find(bucket);
  if (found == buckets_.end() || limit <= 0) return 0;
  const Bucket& logged = found->second;
  const auto& opIds = logged.opIds;
  const auto first = static_cast<std::size_t>(
      std::upper_bound(opIds.begin(), opIds.end(), after) - opIds.begin());
  const auto end = static_cast<std::size_t>(
      std::upper_bound(opIds.begin(), opIds.end(), upTo) - opIds.begin());
  // An upTo below `after` puts end before first, which would wrap the unsigned subtraction at the
  // return.
  if (end <= first) return 0;
  const std::size_t last = std::min(end, first + static_cast<std::size_t>(limit));
  // A step of 0 would never advance the loop.
  const auto step = static_cast<std::size_t>(std::max<std::int64_t>(perRun, 1));
  // With first 1, end 4, limit 5 and perRun 2, last is 4 and the runs cover indexes 1-2 and 3; 3
  // is returned.
  for (std::size_t i = first; i < last; i += step) {
    const std::size_t next = std::min(i + step, last);
    // An operation's JSON object begins after the comma that ends the one before it.
    const std::size_t begin = i == 0 ? 0 : logged.ends[i - 1] + 1;
    const std::size_t stop = logged.ends[next - 1];
    // The view points into the bucket's own string, so `visit` must not change the log.
    visit(OperationRun{opIds[next - 1], static_cast<std::int64_t>(next - i),
                       std::string_view(logged.json.data() + begin, stop - begin)});
  }
  return static_cast<std::int64_t>(last - first);
}

}  // namespace dz::devserver
