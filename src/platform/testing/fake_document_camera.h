#pragma once
// A DocumentCamera whose scans the test answers, in order.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/document_camera.h"

namespace dz::platform::testing {

class FakeDocumentCamera final : public DocumentCamera {
 public:
  explicit FakeDocumentCamera(bool supported = true) : supported_(supported) {}

  bool isSupported() const override { return supported_; }
  void scan(std::function<void(DocumentScan)> done) override { pending_.push_back(std::move(done)); }

  std::size_t pendingCount() const { return pending_.size(); }
  // Answers the oldest scan with `scan`.
  void answer(DocumentScan scan) {
    auto done = std::move(pending_.front());
    pending_.erase(pending_.begin());
    done(std::move(scan));
  }

 private:
  bool supported_;
  std::vector<std::function<void(DocumentScan)>> pending_;
};

}  // namespace dz::platform::testing
