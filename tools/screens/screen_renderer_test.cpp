#include "tools/screens/screen_renderer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/theme.h"

namespace dz::screens {
namespace {

// The bounding box of the pixels that differ clearly from the top-left pixel of `image`.
QRect inkBox(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qGray(p) - qGray(background)) > 60) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// `text` drawn by QPainter in `font`, black on white, cropped to its ink.
QImage reference(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
  QImage image(400, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setLayoutDirection(direction);
  QTextOption option;
  option.setTextDirection(direction);
  painter.drawText(QRectF(10, 10, 380, 60), text, option);
  painter.end();
  return image;
}

// The letters of `text` drawn one by one from left to right: unjoined and in reading order
// reversed, what a renderer without shaping or bidi would show.
QImage unshaped(const QString& text, const QFont& font) {
  QImage image(600, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  double x = 10;
  for (const QChar letter : text) {
    painter.drawText(QPointF(x, 50), QString(letter));
    x += QFontMetricsF(font).horizontalAdvance(QString(letter));
  }
  painter.end();
  return image;
}

// Ink of `image` as contrast against its background: cropped to the ink, dark on light turned
// into 0...255 coverage, so that text of any colour on any light background compares.
QImage coverage(const QImage& image) {
  QImage ink = image.copy(inkBox(image)).convertToFormat(QImage::Format_Grayscale8);
  ink.invertPixels();
  int darkest = 1;
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) darkest = std::max<int>(darkest, ink.scanLine(y)[x]);
  }
  for (int y = 0; y < ink.height(); ++y) {
    uchar* line = ink.scanLine(y);
    for (int x = 0; x < ink.width(); ++x) line[x] = static_cast<uchar>(line[x] * 255 / darkest);
  }
  return ink;
}

// Mean coverage difference of two drawings of text; 255 when their ink differs in size.
double difference(const QImage& drawn, const QImage& expected) {
  const QImage a = coverage(drawn);
  const QImage b = coverage(expected);
  if (std::abs(a.width() - b.width()) > 2 || std::abs(a.height() - b.height()) > 2) return 255;
  const int width = std::min(a.width(), b.width());
  const int height = std::min(a.height(), b.height());
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) sum += std::abs(a.scanLine(y)[x] - b.scanLine(y)[x]);
  }
  return sum / (width * height);
}

TEST(KitGalleryTest, RendersToPngWithoutWarnings) {
  const auto source = screenSource(QStringLiteral("KitGallery"));
  ASSERT_TRUE(source);
  const RenderResult result = renderScreen({*source, QSize(1000, 1400), Qt::RightToLeft});
  EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
  ASSERT_FALSE(result.image.isNull());
  EXPECT_EQ(result.image.size(), QSize(1000, 1400));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("gallery.png"));
  ASSERT_TRUE(result.image.save(path, "PNG"));
  EXPECT_EQ(QImage(path).size(), QSize(1000, 1400));
}

TEST(KitGalleryTest, ArabicIsShapedRightToLeftAndAmountsStayLeftToRight) {
  const RenderResult result =
      renderScreen({*screenSource(QStringLiteral("KitGallery")), QSize(1000, 1400)});
  ASSERT_FALSE(result.image.isNull());

  const auto drawnItem = [&](const char* name) {
    EXPECT_TRUE(result.namedItems.contains(QLatin1String(name))) << name;
    return result.image.copy(result.namedItems.value(QLatin1String(name)).toRect());
  };
  const ui::Theme& theme = ui::Theme::instance();

  // Amounts read left to right inside the right-to-left screen, with an Arabic currency too.
  const struct {
    const char* name;
    QString text;
    QFont font;
  } amounts[] = {
      {"negativeAmount", QStringLiteral("-12.5 ₪"), theme.font(20, QFont::DemiBold)},
      {"arabicCurrencyAmount", QStringLiteral("-12.5 د.أ"), theme.font(20)},
  };
  for (const auto& amount : amounts) {
    const QImage drawn = drawnItem(amount.name);
    const double toLeftToRight =
        difference(drawn, reference(amount.text, amount.font, Qt::LeftToRight));
    const double toRightToLeft =
        difference(drawn, reference(amount.text, amount.font, Qt::RightToLeft));
    EXPECT_LT(toLeftToRight, 45) << amount.name;
    EXPECT_GT(toRightToLeft, 2 * toLeftToRight) << amount.name;
  }

  // The Arabic heading is the word shaped right to left, not its letters laid out apart.
  const QString word = QStringLiteral("المزامنة");
  const QFont headingFont = theme.font(13, QFont::Bold, 0.5);
  const QImage heading = drawnItem("arabicHeading");
  const double toShaped = difference(heading, reference(word, headingFont, Qt::RightToLeft));
  const double toApart = difference(heading, unshaped(word, headingFont));
  EXPECT_LT(toShaped, 45);
  EXPECT_GT(toApart, 2 * toShaped);
}

// Like a real screen, the gallery mirrors: right to left, its first column stands on the right
// and every row and title starts at its column's right edge; left to right, the reverse.
TEST(KitGalleryTest, MirrorsRightToLeftLikeAScreen) {
  const auto source = screenSource(QStringLiteral("KitGallery"));
  ASSERT_TRUE(source);
  const char* leading[] = {"paletteTitle", "paletteRow", "numbersRow", "amountColumn",
                           "buttonsRow", "gallerySearch", "dateRow"};
  const char* leadingB[] = {"arabicHeading", "syncTitles", "galleryModalHeader"};
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    const bool rtl = direction == Qt::RightToLeft;
    const RenderResult result = renderScreen({*source, QSize(1000, 1400), direction});
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    const auto at = [&](const char* name) {
      EXPECT_TRUE(result.namedItems.contains(QLatin1String(name))) << name;
      return result.namedItems.value(QLatin1String(name));
    };
    const QRectF a = at("galleryColumnA");
    const QRectF b = at("galleryColumnB");
    EXPECT_EQ(rtl, a.left() > b.left());
    const auto check = [&](const char* name, const QRectF& column) {
      const QRectF item = at(name);
      if (rtl) {
        EXPECT_NEAR(item.right(), column.right(), 1) << name;
      } else {
        EXPECT_NEAR(item.left(), column.left(), 1) << name;
      }
      EXPECT_LE(item.right(), 1000) << name;
      EXPECT_GE(item.left(), 0) << name;
    };
    for (const char* name : leading) check(name, a);
    for (const char* name : leadingB) check(name, b);
    // Nothing runs off the bottom of the page.
    EXPECT_LE(a.bottom(), 1400 - 24);
    EXPECT_LE(b.bottom(), 1400 - 24);
  }
}

// A Text that sets no font draws in the app's face, as in the app, not in a fallback face.
TEST(KitGalleryTest, PlainTextDrawsInTheAppsDefaultFont) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Plain.qml"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("import QtQuick\n"
             "Item { Text { objectName: \"plain\"; x: 10; y: 10; text: \"بقالة النور\" } }\n");
  file.close();
  const RenderResult result = renderScreen({*screenSource(path), QSize(300, 100)});
  ASSERT_FALSE(result.image.isNull());
  ASSERT_TRUE(result.namedItems.contains(QStringLiteral("plain")));
  const QImage drawn = result.image.copy(result.namedItems.value(QStringLiteral("plain")).toRect());
  const QString text = QStringLiteral("بقالة النور");
  const double toAppFont =
      difference(drawn, reference(text, ui::Theme::instance().defaultFont(), Qt::RightToLeft));
  QFont other(QStringLiteral("DejaVu Sans"));
  other.setPixelSize(ui::Theme::kDefaultPixelSize);
  const double toOther = difference(drawn, reference(text, other, Qt::RightToLeft));
  // Small text differs from QPainter's drawing in its hinting, but its ink has the app face's
  // size (difference() gives 255 when the ink's size differs) and not the other face's.
  EXPECT_LT(toAppFont, 100);
  EXPECT_LT(toAppFont, toOther);
  EXPECT_EQ(result.image.pixel(1, 1), ui::Theme::instance().paper().rgb());
}

TEST(KitGalleryTest, UnknownScreensAndFilesAreRefused) {
  EXPECT_FALSE(screenSource(QStringLiteral("NoSuchScreen")));
  EXPECT_FALSE(screenSource(QStringLiteral("/etc/hostname")));
}

}  // namespace
}  // namespace dz::screens
