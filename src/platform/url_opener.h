#pragma once
// UrlOpener: hands an address to the desktop's default handler (the system browser for web
// addresses), outside the app. The outcome is not reported: the app cannot observe what the
// desktop does with it. Main thread only.
#include <string>

namespace dz::platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Asks the desktop to open `url`; returns at once.
  virtual void open(const std::string& url) = 0;
};

}  // namespace dz::platform
