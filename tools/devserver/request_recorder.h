#pragma once
// RequestRecorder: every request the development server received, in arrival order, so tests
// (and people, through GET /_dev/requests) can check what a client really sent, and, once the
// server has finished answering it, the status it answered: a test that waits for the server's
// answer (a refusal a fault switch plays, say) waits for that, not for the request's arrival.
//
// Thread-safe: the server records on its I/O thread, tests read from theirs.
#include <cstdint>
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
  // The status of the answer the server wrote, set once it has finished answering (a stream's
  // when the stream ends); 0 until then, and for a request closed without an answer.
  int status = 0;

  // The first header called `name` (any case).
  std::optional<std::string> header(const std::string& name) const;
  nlohmann::ordered_json toJson() const;
};

class RequestRecorder {
 public:
  // Records a request as it arrives; the result names it to answered().
  std::uint64_t record(RecordedRequest request);
  // Notes the status the server answered the request `recorded` with (nothing once it has been
  // cleared).
  void answered(std::uint64_t recorded, int status);
  std::vector<RecordedRequest> all() const;
  // The requests whose target begins with `pathPrefix`.
  std::vector<RecordedRequest> matching(const std::string& pathPrefix) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  // What record() handed out for requests_.front(); every later one counts on from it.
  std::uint64_t firstNumber_ = 0;
};

}  // namespace dz::devserver
