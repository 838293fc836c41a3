#pragma once
// DesktopUrlOpener: UrlOpener over QDesktopServices::openUrl. The link text is parsed strictly;
// a text Qt cannot read as a URL is not opened. It answers what QDesktopServices answers: false
// when no handler or launcher took the link. GUI thread only.
#include "platform/url_opener.h"

namespace dz::platform {

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool open(const std::string& url) override;
};

}  // namespace dz::platform
