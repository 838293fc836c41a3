#pragma once
// OperationLog: the logged operations of every bucket, each kept as the JSON object the sync
// stream sends for it, so that serving a stream copies bytes and does no database work per
// operation. ServerData keeps it in step with its table of operations.
//
// Not thread-safe: its owner serialises every call.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dz::devserver {

// Consecutive operations of one bucket as a data line carries them; `json` is valid only while
// it is visited.
struct OperationRun {
  std::int64_t lastOpId = 0;  // the op id of the run's last operation
  std::int64_t count = 0;
  std::string_view json;  // the operations' JSON objects, separated by commas
};

class OperationLog {
 public:
  // Adds an operation of `bucket` whose op id is larger than every one added before:
  // {"op_id": "<opId>", "op", "type", "id"} and, when `data` is given, "data" (a JSON object,
  // taken as it is).
  void append(const std::string& bucket, std::int64_t opId, std::string_view op,
              std::string_view type, std::string_view rowId, std::optional<std::string_view> data);

  // Forgets every operation whose op id is larger than `opId` (those of a rolled-back write).
  void forgetAfter(std::int64_t opId);

  // The largest op id added and not forgotten, 0 when there is none.
  std::int64_t lastOpId() const { return lastOpId_; }

  // The number of operations of `bucket` with op id <= upTo.
  std::int64_t count(const std::string& bucket, std::int64_t upTo) const;

  // Calls `visit` with the operations of `bucket` with after < op id <= upTo, in op id order, at
  // most `limit` of them, in runs of `perRun` (the last run may be shorter). Returns how many
  // operations were visited.
  std::int64_t forEachRun(const std::string& bucket, std::int64_t after, std::int64_t upTo,
                          std::int64_t perRun, std::int64_t limit,
                          const std::function<void(const OperationRun&)>& visit) const;

 private:
  struct Bucket {
    std::string json;                 // every operation's JSON object, separated by commas
    std::vector<std::int64_t> opIds;  // ascending
    std::vector<std::size_t> ends;    // where each operation's JSON object ends in `json`
  };

  std::map<std::string, Bucket, std::less<>> buckets_;
  std::int64_t lastOpId_ = 0;
};

}  // namespace dz::devserver
