// The named screens of the admin family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendAdminScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
