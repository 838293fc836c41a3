/*
 * Requests sit in a vector under one mutex, each named by its index plus firstNumber_. The status
 * arrives later through that number, so numbers stay unique across clear(). Readers get copies,
 * which later calls don't alter.
 */
#include "devserver/request_recorder.h"

#include <boost/algorithm/string/predicate.hpp>

namespace dz::devserver {

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (boost::algorithm::iequals(key, name)) return value;
  }
  return std::nullopt;
}

nlohmann::ordered_json RecordedRequest::toJson() const {
  nlohmann::ordered_json headerList = nlohmann::ordered_json::array();
  // Pairs rather than object keys, so repeated headers and their order survive.
  for (const auto& [name, value] : headers) headerList.push_back({name, value});
  return {{"method", method},
          {"target", target},
          {"headers", headerList},
          {"body", body},
          {"status", status}};
}

std::uint64_t RequestRecorder::record(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  return firstNumber_ + requests_.size() - 1;
}

void RequestRecorder::answered(std::uint64_t recorded, int status) {
  std::lock_guard lock(mutex_);
  // The first test keeps the unsigned subtraction from wrapping for a request already cleared.
  if (recorded < firstNumber_ || recorded - firstNumber_ >= requests_.size()) return;
  requests_[recorded - firstNumber_].status = status;
}

std::vector<RecordedRequest> RequestRecorder::all() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> RequestRecorder::matching(const std::string& pathPrefix) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> found;
  for (const auto& request : requests_) {
    if (request.target.rfind(pathPrefix, 0) == 0) found.push_back(request);
  }
  return found;
}

void RequestRecorder::clear() {
  std::lock_guard lock(mutex_);
  // Must precede the clear, while the size still counts. After requests 0 to 2 are cleared the
  // next is 3, so a late answered(1) touches nothing.
  firstNumber_ += requests_.size();
  requests_.clear();
}

}  // namespace dz::devserver
