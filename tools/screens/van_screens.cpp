// The named screens of the van family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendVanScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
