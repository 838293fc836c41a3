#pragma once
// A UrlOpener that records what it was asked to open, for tests.
#include <string>
#include <vector>

#include "platform/url_opener.h"

namespace dz::platform::testing {

class FakeUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

}  // namespace dz::platform::testing
