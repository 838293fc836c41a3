#pragma once
// Notices Qt prints about the process and the machine rather than about the screen that happens
// to be on show when they come.
#include <QString>

namespace dz::ui::testing {

// Qt WebEngine 6.4 reports, on the first import of its QML module in a process, that some of its
// value types are not QML types, and, when a view starts on the offscreen platform (at a time of
// Chromium's choosing, not always the first view's), that it found no graphics backend.
inline bool isWebEngineEnvironmentNotice(const QString& message) {
  if (message.trimmed() == QLatin1String("No suitable graphics backend found")) return true;
  return message.startsWith(QLatin1String("QWebEngine")) &&
         message.endsWith(QLatin1String(" is neither a QObject, nor default- and "
                                        "copy-constructible. You should not use it as a QML "
                                        "type."));
}

}  // namespace dz::ui::testing
