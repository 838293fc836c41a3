#pragma once
// The sync state vocabulary: what each sync state code (0 to 5, reduced from the app state's
// sync properties) looks like in the header's sync pill and the sync panel, and the sentence the
// panel explains it with. Constant tables; safe from any thread.
#include <string>
#include <string_view>

#include "model/colors.h"

namespace dz::ui {

enum class SyncTone { ok, accent, warn };

struct SyncStateLook {
  std::string_view title;
  std::string_view icon;  // a name of the icon vocabulary
  SyncTone tone;
};

// Title, icon and tone of `code`. A code outside 0...5 looks like 5 ("غير متصل"), the state
// that promises nothing.
SyncStateLook syncStateLook(int code);

// The colour of a tone; the accent follows the console mode.
model::DisplayColor syncToneColor(SyncTone tone, bool accentMoveMode);

// The panel's explanation of `code`; for 3 it depends on whether an automatic retry is
// scheduled. Codes outside 0...5 explain like 5.
std::string_view syncStateSentence(int code, bool syncWillAutoRetry);

// The sentence, then "\nآخر مزامنة: " and `lastSync` verbatim ("09:05", or "—" before the first
// sync).
std::string syncStateDescription(int code, bool syncWillAutoRetry, std::string_view lastSync);

}  // namespace dz::ui
