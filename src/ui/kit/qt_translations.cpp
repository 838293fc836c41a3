#include "ui/kit/qt_translations.h"

#include <QLibraryInfo>

namespace dz::ui {

std::unique_ptr<QTranslator> loadQtTranslations(const QLocale& locale) {
  auto translator = std::make_unique<QTranslator>();
  // "qt" is the catalogue that pulls in each Qt module's own (qtbase, qtdeclarative ...).
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return translator;
}

}  // namespace dz::ui
