#pragma once
// The tones of a status pill and the colours each one paints with.
#include "model/colors.h"

namespace dz::ui {

enum class PillKind { ok, warn, info, danger, muted, accent };

struct PillColors {
  model::DisplayColor text;        // text and dot
  model::DisplayColor background;  // the capsule behind them
};

// The colours of `kind`; only `accent` depends on the console mode.
PillColors pillColors(PillKind kind, bool accentMoveMode);

}  // namespace dz::ui
