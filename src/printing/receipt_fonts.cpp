#include "printing/receipt_fonts.h"

#include <mutex>

#include <QFontDatabase>
#include <QString>

#include "platform/log.h"

namespace dz::printing {

bool ensureReceiptFonts() {
  static std::once_flag once;
  static bool allAdded = false;
  std::call_once(once, [] {
    const char* files[] = {
        "IBMPlexSansArabic_400Regular.ttf", "IBMPlexSansArabic_500Medium.ttf",
        "IBMPlexSansArabic_600SemiBold.ttf", "IBMPlexSansArabic_700Bold.ttf",
        "IBMPlexMono_400Regular.ttf",       "IBMPlexMono_700Bold.ttf",
    };
    bool ok = true;
    for (const char* file : files) {
      const QString path = QStringLiteral(":/dz-printing/fonts/") + QString::fromLatin1(file);
      if (QFontDatabase::addApplicationFont(path) < 0) {
        ok = false;
        platform::Log("dazoru.platform.commerce", "Printing")
            .error(std::string("receipt font could not be loaded: ") + file);
      }
    }
    allAdded = ok;
  });
  return allAdded;
}

QFont receiptFont(ReceiptTypeface typeface, int pixelSize, QFont::Weight weight) {
  ensureReceiptFonts();
  QFont font(QString::fromLatin1(typeface == ReceiptTypeface::sans ? kReceiptSansFamily
                                                                   : kReceiptMonoFamily));
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace dz::printing
