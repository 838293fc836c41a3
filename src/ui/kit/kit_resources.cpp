#include "ui/kit/kit_resources.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QQmlEngine>

#include <mutex>

// Generated with the module's type registrations; referring to it keeps them linked in.
void qml_register_types_Dz_Kit();

namespace dz::ui {

void ensureKitResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    QDirIterator fonts(QStringLiteral(":/dz/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (fonts.hasNext()) {
      const QString path = fonts.next();
      if (QFontDatabase::addApplicationFont(path) < 0) {
        qWarning("Could not load font %s", qPrintable(path));
      }
    }
  });
}

void prepareKitEngine(QQmlEngine& engine) {
  [[maybe_unused]] volatile auto keepRegistrations = &qml_register_types_Dz_Kit;
  ensureKitResources();
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

}  // namespace dz::ui
