/*
 * Ranks covers with a counter that only grows: opening takes the next depth, closing clears just
 * the flag. The open count and the top cover are worked out from the list on each call.
 */
#include "ui/kit/cover_order.h"

namespace dz::ui {

void CoverOrder::setOpen(int cover, bool open) {
  if (cover < 0) return;
  if (static_cast<std::size_t>(cover) >= covers_.size()) {
    // Skipped indices become closed covers of depth 0.
    covers_.resize(static_cast<std::size_t>(cover) + 1);
  }
  Cover& entry = covers_[static_cast<std::size_t>(cover)];
  if (entry.open == open) return;
  entry.open = open;
  if (open) entry.depth = ++lastDepth_;
  emit changed();
}

int CoverOrder::depth(int cover) const {
  if (cover < 0 || static_cast<std::size_t>(cover) >= covers_.size()) return 0;
  return covers_[static_cast<std::size_t>(cover)].depth;
}

int CoverOrder::openCount() const {
  int count = 0;
  for (const Cover& cover : covers_) count += cover.open ? 1 : 0;
  return count;
}

int CoverOrder::top() const {
  int top = -1;
  // Opened covers have depths from 1 up, so 0 loses to each of them.
  int topDepth = 0;
  for (std::size_t i = 0; i < covers_.size(); ++i) {
    if (covers_[i].open && covers_[i].depth > topDepth) {
      top = static_cast<int>(i);
      topDepth = covers_[i].depth;
    }
  }
  return top;
}

}  // namespace dz::ui
