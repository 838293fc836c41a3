#include "ui/scanning/scanning_resources.h"

#include "ui/catalog/catalog_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Scanning();

namespace dz::ui {

void prepareScanningEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Scanning;
  prepareCatalogEngine(engine);
}

}  // namespace dz::ui
