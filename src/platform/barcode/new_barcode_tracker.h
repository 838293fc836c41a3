#pragma once
// NewBarcodeTracker: turns the codes decoded frame after frame into the items newly added to
// the view, so that a code held steadily in front of the camera is reported once per
// appearance. A code is in view from the frame it is first decoded in until it has been missing
// from `framesToLose` decoded frames in a row (a frame or two where a moving code does not
// decode does not make it appear again). Not thread-safe: one owner feeds it in frame order.
#include <string>
#include <utility>
#include <vector>

#include "platform/barcode/barcode_reader.h"

namespace dz::platform {

class NewBarcodeTracker {
 public:
  explicit NewBarcodeTracker(int framesToLose = 3);

  // The codes of this frame that were not in view, in the frame's order (one item per code
  // even when the frame holds it twice).
  std::vector<RecognizedItem> frame(const std::vector<DecodedBarcode>& codes);
  // Forgets every code in view: the next sighting of any code is new.
  void reset();

 private:
  struct InView {
    BarcodeSymbology symbology;
    std::optional<std::string> text;
    int missing = 0;
  };
  int framesToLose_;
  std::vector<InView> inView_;
};

}  // namespace dz::platform
