#pragma once
// QtUrlOpener: UrlOpener through QDesktopServices (the desktop's default browser). Main thread.
#include "platform/url_opener.h"

namespace dz::platform::qt {

class QtUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& url) override;
};

}  // namespace dz::platform::qt
