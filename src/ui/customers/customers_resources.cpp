#include "ui/customers/customers_resources.h"

#include "ui/catalog/catalog_resources.h"
#include "ui/kit/kit_resources.h"
#include "ui/login/login_resources.h"
#include "ui/order/order_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Customers();

namespace dz::ui {

void prepareCustomersEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Customers;
  prepareOrderEngine(engine);
  prepareCatalogEngine(engine);
  prepareLoginEngine(engine);
  prepareKitEngine(engine);
}

}  // namespace dz::ui
