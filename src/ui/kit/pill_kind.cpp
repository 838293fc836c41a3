/*
 * Pairs each pill tone with a text and a background colour: five tones read fixed palette entries,
 * and accent derives both through accentColor.
 */
#include "ui/kit/pill_kind.h"

#include "ui/kit/accent.h"

namespace dz::ui {

PillColors pillColors(PillKind kind, bool accentMoveMode) {
  namespace p = model::palette;
  switch (kind) {
    case PillKind::ok: return {p::green50(), p::green95()};
    case PillKind::warn: return {p::amber22(), p::amber96()};
    case PillKind::info: return {p::blue55(), p::blue95()};
    case PillKind::danger: return {p::red55(), p::red95()};
    case PillKind::muted: return {p::neutral50(), p::neutral93()};
    case PillKind::accent:
      return {accentColor(0.36, 0.075, accentMoveMode), accentColor(0.94, 0.035, accentMoveMode)};
  }
  // Reached only by a value outside the enum, which then paints like muted.
  return {p::neutral50(), p::neutral93()};
}

}  // namespace dz::ui
