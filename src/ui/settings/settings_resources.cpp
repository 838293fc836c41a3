#include "ui/settings/settings_resources.h"

#include "ui/admin/admin_resources.h"
#include "ui/login/login_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Settings();

namespace dz::ui {

void prepareSettingsEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Settings;
  prepareLoginEngine(engine);
  prepareAdminEngine(engine);
}

}  // namespace dz::ui
