// The named screens of the login family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendLoginScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
