/*
 * Readies one QML engine for the shell by handing it in turn to the prepare functions of eight
 * other UI modules.
 */
#include "ui/shell/shell_resources.h"

#include "ui/catalog/catalog_resources.h"
#include "ui/customers/customers_resources.h"
#include "ui/kit/kit_resources.h"
#include "ui/login/login_resources.h"
#include "ui/order/order_resources.h"
#include "ui/scanning/scanning_resources.h"
#include "ui/settings/settings_resources.h"
#include "ui/van/van_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Shell();

namespace dz::ui {

void prepareShellEngine(QQmlEngine& engine) {
  // Storing the address in a volatile local forces a real reference, so the linker must resolve
  // the symbol; the function is not called here.
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Shell;
  prepareCustomersEngine(engine);
  prepareCatalogEngine(engine);
  prepareLoginEngine(engine);
  prepareOrderEngine(engine);
  prepareScanningEngine(engine);
  prepareVanEngine(engine);
  prepareSettingsEngine(engine);
  prepareKitEngine(engine);
}

}  // namespace dz::ui
