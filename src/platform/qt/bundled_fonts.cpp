/*
 * Registers every .ttf resource under :/dz/fonts once per process and remembers whether all of
 * them loaded.
 */
#include "platform/qt/bundled_fonts.h"

#include <mutex>
#include <string>

#include <QDirIterator>
#include <QFontDatabase>
#include <QString>

#include "platform/log.h"

namespace dz::platform::qt {

bool ensureBundledFonts() {
  static std::once_flag once;
  static bool allAdded = false;
  // A concurrent first caller waits here until the loading is done, so the plain bool below is
  // read only after it is written.
  std::call_once(once, [] {
    bool ok = true;
    int added = 0;
    QDirIterator faces(QStringLiteral(":/dz/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (faces.hasNext()) {
      const QString path = faces.next();
      if (QFontDatabase::addApplicationFont(path) < 0) {
        ok = false;
        Log("dazoru.platform.commerce", "Fonts")
            .error("bundled font could not be loaded: " + path.toStdString());
      } else {
        ++added;
      }
    }
    // With no matching file the loop never runs and ok would stay true, so an empty resource
    // folder is turned into a failure here.
    if (added == 0) {
      ok = false;
      Log("dazoru.platform.commerce", "Fonts").error("no bundled font found in the resources");
    }
    allAdded = ok;
  });
  return allAdded;
}

}  // namespace dz::platform::qt
