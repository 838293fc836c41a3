#include "ui/login/login_resources.h"

#include "ui/kit/kit_resources.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Login();

namespace dz::ui {

void prepareLoginEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Login;
  prepareKitEngine(engine);
}

}  // namespace dz::ui
