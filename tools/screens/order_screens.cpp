// The named screens of the order family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendOrderScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
