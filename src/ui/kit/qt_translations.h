#pragma once
// Qt's own texts (the buttons and labels of its file and message dialogs, its standard buttons)
// in the app's language. The app speaks Arabic whatever the system's locale, so Qt's dialogs must
// too; the translations are the ones Qt ships (Debian: qt6-translations-l10n).
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace dz::ui {

// Loads Qt's translations for `locale` from Qt's translations folder; null when none are
// installed. The caller installs the translator and keeps it while the application lives.
std::unique_ptr<QTranslator> loadQtTranslations(const QLocale& locale = QLocale(QLocale::Arabic));

}  // namespace dz::ui
