/*
 * Matches codes by symbology and text, counts sightings and misses for each, and reports a code
 * when its sightings reach the threshold.
 */
#include "platform/barcode/new_barcode_tracker.h"

#include <algorithm>
#include <iterator>

namespace dz::platform {

NewBarcodeTracker::NewBarcodeTracker(int framesToLose, int framesToConfirm)
    : framesToLose_(std::max(framesToLose, 1)), framesToConfirm_(std::max(framesToConfirm, 1)) {}

std::vector<RecognizedItem> NewBarcodeTracker::frame(const std::vector<DecodedBarcode>& codes) {
  // Raised before the loop, so that 0 inside it marks a code already counted in this frame.
  for (InView& code : inView_) ++code.missing;
  std::vector<RecognizedItem> added;
  for (const DecodedBarcode& code : codes) {
    auto known = std::find_if(inView_.begin(), inView_.end(), [&](const InView& seen) {
      return seen.symbology == code.symbology && seen.text == code.text;
    });
    if (known == inView_.end()) {
      inView_.push_back({code.symbology, code.text, 0, 0});
      known = std::prev(inView_.end());
    } else if (known->missing == 0) {
      continue;  // twice in this frame
    }
    known->missing = 0;
    // Equality gives one report per appearance: with a threshold of 2, sightings 1, 2, 3 report at
    // 2.
    if (++known->sightings == framesToConfirm_) added.push_back({true, code.text});
  }
  std::erase_if(inView_, [this](const InView& code) { return code.missing >= framesToLose_; });
  return added;
}

void NewBarcodeTracker::reset() { inView_.clear(); }

}  // namespace dz::platform
