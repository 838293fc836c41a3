#pragma once
// Where a popover's card goes: under the item it points at, with an arrow towards it, inside
// the screen. Pure geometry; safe from any thread.
#include <QRectF>
#include <QSizeF>

namespace dz::ui {

struct PopoverPlacement {
  QRectF card;          // the card, in the coordinates of `bounds`
  double arrowX = 0;    // the centre of the arrow, from the card's left edge
  bool below = true;    // the card is under the anchor (arrow on its top edge)
  bool operator==(const PopoverPlacement&) const = default;
};

// The card of size `content` for a popover pointing at `anchor`. It sits `arrow` below the
// anchor, centred on it, moved sideways to keep `margin` from the sides of `bounds`; it goes
// above the anchor only when it does not fit below and does fit above (fitting nowhere, it takes
// the roomier side). A card larger than the room it gets is shrunk to fit. The arrow points at the anchor's centre, kept
// `arrowInset` from the card's corners.
PopoverPlacement placePopover(const QRectF& anchor, const QSizeF& content, const QRectF& bounds,
                              double margin, double arrow, double arrowInset);

}  // namespace dz::ui
