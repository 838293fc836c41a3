#include "ui/admin/admin_resources.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "ui/kit/kit_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Admin();

namespace dz::ui {

void initializeAdminWebEngine() { QtWebEngineQuick::initialize(); }

void prepareAdminEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Admin;
  prepareKitEngine(engine);
}

}  // namespace dz::ui
