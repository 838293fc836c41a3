#pragma once
// DesktopUrlOpener: UrlOpener over QDesktopServices::openUrl. The link text is parsed strictly;
// a text Qt cannot read as a URL is not opened. GUI thread only.
#include "platform/url_opener.h"

namespace dz::platform {

class DesktopUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& url) override;
};

}  // namespace dz::platform
