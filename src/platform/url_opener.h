#pragma once
// UrlOpener: hands a link (a "tel://" number, a messaging web link) to the system, which opens
// it in the app registered for it. Opening is fire and forget: the caller learns nothing of
// what the system did with the link. The Qt implementation is DesktopUrlOpener.
//
// Main thread only.
#include <string>
#include <vector>

namespace dz::platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Asks the system to open `url`, exactly as given.
  virtual void open(const std::string& url) = 0;
};

// An opener that only remembers the links it was asked to open, in order (for tests).
class FakeUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

}  // namespace dz::platform
