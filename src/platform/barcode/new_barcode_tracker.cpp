#include "platform/barcode/new_barcode_tracker.h"

#include <algorithm>

namespace dz::platform {

NewBarcodeTracker::NewBarcodeTracker(int framesToLose) : framesToLose_(std::max(framesToLose, 1)) {}

std::vector<RecognizedItem> NewBarcodeTracker::frame(const std::vector<DecodedBarcode>& codes) {
  for (InView& code : inView_) ++code.missing;
  std::vector<RecognizedItem> added;
  for (const DecodedBarcode& code : codes) {
    auto known = std::find_if(inView_.begin(), inView_.end(), [&](const InView& seen) {
      return seen.symbology == code.symbology && seen.text == code.text;
    });
    if (known != inView_.end()) {
      known->missing = 0;
      continue;
    }
    inView_.push_back({code.symbology, code.text, 0});
    added.push_back({true, code.text});
  }
  std::erase_if(inView_, [this](const InView& code) { return code.missing >= framesToLose_; });
  return added;
}

void NewBarcodeTracker::reset() { inView_.clear(); }

}  // namespace dz::platform
