#pragma once
// DocumentCamera: gets the pages of a paper document from the user, in page order, for the
// admin pages' file inputs. A device camera that detects and crops pages is one source; on a
// desktop without one, the pages are picture files the user picks. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace dz::platform {

struct DocumentScan {
  enum class Outcome { finished, cancelled, failed };
  Outcome outcome = Outcome::cancelled;
  // When finished: each page as the bytes of an image file (PNG, JPEG ...), in page order; may
  // be empty.
  std::vector<std::string> pages;
};

class DocumentCamera {
 public:
  virtual ~DocumentCamera() = default;
  // Whether this device can scan at all; when false, scan() is never asked.
  virtual bool isSupported() const = 0;
  // Shows the scanner; `done` runs exactly once on the main thread with the outcome, unless the
  // camera is destroyed first.
  virtual void scan(std::function<void(DocumentScan)> done) = 0;
};

}  // namespace dz::platform
