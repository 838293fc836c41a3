#pragma once
// UrlOpener: hands a link (a "tel://" number, a messaging web link, a local file) to the system,
// which opens it in the app registered for it. The caller learns only whether the system took
// the link: an app that takes it and then fails is not reported. The Qt implementation is
// DesktopUrlOpener.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace dz::platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Asks the system to open `url`, exactly as given. False when the link could not be handed
  // on (not a link, or no app or launcher to take it).
  virtual bool open(const std::string& url) = 0;
  // The same, for a caller that can wait: `done` runs once on the main thread with whether an
  // app took the link, which for a local file may be known only once the system's launcher has
  // looked for one. By default it runs at once with open(url)'s answer.
  virtual void openChecked(const std::string& url, std::function<void(bool)> done) {
    done(open(url));
  }
};

// An opener that only remembers the links it was asked to open, in order, and answers
// `succeeds` (for tests).
class FakeUrlOpener final : public UrlOpener {
 public:
  bool open(const std::string& url) override {
    opened.push_back(url);
    return succeeds;
  }
  std::vector<std::string> opened;
  bool succeeds = true;
};

}  // namespace dz::platform
