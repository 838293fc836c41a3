// The named screens of the settings family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendSettingsScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
