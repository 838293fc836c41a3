#include "ui/van/van_resources.h"

#include "ui/catalog/catalog_resources.h"
#include "ui/scanning/scanning_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Van();

namespace dz::ui {

void prepareVanEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Van;
  prepareCatalogEngine(engine);
  prepareScanningEngine(engine);
}

}  // namespace dz::ui
