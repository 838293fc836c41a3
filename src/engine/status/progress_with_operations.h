#pragma once
// Download progress as counts of operations: the overall progress of a running download, the
// progress up to one priority, and the progress of one sync stream all answer these two counts.
// Values are immutable once made; safe to read from any thread.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace dz::engine {

class ProgressWithOperations {
 public:
  virtual ~ProgressWithOperations() = default;

  // Operations this sync will have downloaded when it completes.
  virtual int32_t totalOperations() const = 0;
  // Operations downloaded so far in this sync.
  virtual int32_t downloadedOperations() const = 0;

  // downloadedOperations / totalOperations in single precision; 0 when totalOperations is 0.
  float fraction() const;

 protected:
  ProgressWithOperations() = default;
  ProgressWithOperations(const ProgressWithOperations&) = default;
  ProgressWithOperations& operator=(const ProgressWithOperations&) = default;
};

// Plain counters: a sync stream's progress as the core reports it, and the result of summing
// bucket progress.
class ProgressCounters final : public ProgressWithOperations {
 public:
  ProgressCounters() = default;
  ProgressCounters(int32_t total, int32_t downloaded) : total(total), downloaded(downloaded) {}

  int32_t totalOperations() const override { return total; }
  int32_t downloadedOperations() const override { return downloaded; }

  friend bool operator==(const ProgressCounters& a, const ProgressCounters& b) {
    return a.total == b.total && a.downloaded == b.downloaded;
  }

  int32_t total = 0;
  int32_t downloaded = 0;
};

// JSON: {"total": int32, "downloaded": int32}, both required.
void from_json(const nlohmann::json& json, ProgressCounters& counters);

}  // namespace dz::engine
