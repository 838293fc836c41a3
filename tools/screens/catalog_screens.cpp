// The named screens of the catalog family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendCatalogScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
