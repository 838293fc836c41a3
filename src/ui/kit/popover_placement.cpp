/*
 * Fits the card in three steps: cap its size to the bounds less the margin, choose a side by the
 * free height, then clamp x and the arrow.
 */
#include "ui/kit/popover_placement.h"

#include <algorithm>

namespace dz::ui {

PopoverPlacement placePopover(const QRectF& anchor, const QSizeF& content, const QRectF& bounds,
                              double margin, double arrow, double arrowInset) {
  const QRectF room = bounds.adjusted(margin, margin, -margin, -margin);
  const double width = std::max(0.0, std::min(content.width(), room.width()));
  const double fullHeight = std::max(0.0, std::min(content.height(), room.height()));

  const double spaceBelow = room.bottom() - (anchor.bottom() + arrow);
  const double spaceAbove = (anchor.top() - arrow) - room.top();
  // Below when it fits there; above only when it fits there instead; else the roomier side.
  const bool below = fullHeight <= spaceBelow ||
                     (fullHeight > spaceAbove && spaceBelow >= spaceAbove);
  const double height =
      std::max(0.0, std::min(fullHeight, below ? spaceBelow : spaceAbove));

  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires, even when the margins exceed the bounds.
  const double x = std::clamp(anchor.center().x() - width / 2, room.left(),
                              std::max(room.left(), room.right() - width));
  const double y = below ? anchor.bottom() + arrow : anchor.top() - arrow - height;
  // On a card narrower than twice arrowInset both limits become width / 2: width 30 with inset 20
  // gives 15 and 15, so the arrow is centred.
  const double arrowX = std::clamp(anchor.center().x() - x, std::min(arrowInset, width / 2),
                                   std::max(width / 2, width - arrowInset));
  return {QRectF(x, y, width, height), arrowX, below};
}

}  // namespace dz::ui
