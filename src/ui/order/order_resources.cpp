#include "ui/order/order_resources.h"

#include "ui/catalog/catalog_resources.h"
#include "ui/kit/kit_resources.h"
#include "ui/scanning/scanning_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Order();

namespace dz::ui {

void prepareOrderEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Order;
  prepareScanningEngine(engine);
  prepareCatalogEngine(engine);
  prepareKitEngine(engine);
}

}  // namespace dz::ui
