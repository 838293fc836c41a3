#pragma once
// RequestRecorder: every request the development server received, in arrival order, so tests
// (and people, through GET /_dev/requests) can check what a client really sent.
//
// Thread-safe: the server records on its I/O thread, tests read from theirs.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::devserver {

struct RecordedRequest {
  std::string method;
  std::string target;                                        // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;

  // The first header called `name` (any case).
  std::optional<std::string> header(const std::string& name) const;
  nlohmann::ordered_json toJson() const;
};

class RequestRecorder {
 public:
  void record(RecordedRequest request);
  std::vector<RecordedRequest> all() const;
  // The requests whose target begins with `pathPrefix`.
  std::vector<RecordedRequest> matching(const std::string& pathPrefix) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace dz::devserver
