#pragma once
// NewBarcodeTracker: turns the codes decoded frame after frame into the items newly added to
// the view, so that a code held steadily in front of the camera is reported once per
// appearance. A code is reported once it has been decoded in `framesToConfirm` frames of one
// appearance: a tiny or blurred label can decode wrongly in one frame (a wrong EAN-13 whose check
// digit still holds), while a label that reads cleanly decodes in every frame. A code is in view
// from the frame it is first decoded in until it has been missing from `framesToLose` decoded
// frames in a row (a frame or two where a moving code does not decode does not make it appear
// again). Not thread-safe: one owner feeds it in frame order.
#include <string>
#include <utility>
#include <vector>

#include "platform/barcode/barcode_reader.h"

namespace dz::platform {

class NewBarcodeTracker {
 public:
  explicit NewBarcodeTracker(int framesToLose = 3, int framesToConfirm = 2);

  // The codes of this frame that became confirmed in it, in the frame's order (one item per
  // code even when the frame holds it twice).
  std::vector<RecognizedItem> frame(const std::vector<DecodedBarcode>& codes);
  // Forgets every code in view: the next sighting of any code is new.
  void reset();

 private:
  struct InView {
    BarcodeSymbology symbology;
    std::optional<std::string> text;
    int missing = 0;
    int sightings = 0;  // frames of this appearance that decoded it
  };
  int framesToLose_;
  int framesToConfirm_;
  std::vector<InView> inView_;
};

}  // namespace dz::platform
