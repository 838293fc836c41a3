#pragma once
// DesktopUrlOpener: UrlOpener over the desktop. The link text is parsed strictly; a text Qt
// cannot read as a URL is not opened. open() answers what QDesktopServices::openUrl answers:
// false when no handler or launcher took the link; a launcher that started but found no app
// still counts as taken. openChecked() on a local file runs the desktop's launcher (xdg-open)
// and waits for its answer, so that a file no app opens is reported: it succeeds only when the
// launcher exits with status 0. Other links, or no launcher on PATH, go through open().
// GUI thread only.
#include "platform/url_opener.h"

namespace dz::platform {

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool open(const std::string& url) override;
  void openChecked(const std::string& url, std::function<void(bool)> done) override;
};

}  // namespace dz::platform
