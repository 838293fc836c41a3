// The named screens of the customers family.
#include "tools/screens/screen_catalog.h"

namespace dz::screens {

void appendCustomersScreens([[maybe_unused]] QList<ScreenEntry>& entries) {
}

}  // namespace dz::screens
