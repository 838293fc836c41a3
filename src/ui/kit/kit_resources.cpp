#include "ui/kit/kit_resources.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include "platform/qt/bundled_fonts.h"
#include "ui/kit/theme.h"

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Kit();

namespace dz::ui {

void ensureKitResources() {
  platform::qt::ensureBundledFonts();
}

void installAppFont() {
  ensureKitResources();
  QGuiApplication::setFont(Theme::instance().defaultFont());
}

void prepareKitEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Kit;
  ensureKitResources();
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

}  // namespace dz::ui
