/*
 * Tests the icon tables and the pixels Icon produces from them. The table tests follow names to
 * symbols and on to resource files, which must open and parse as SVG. The drawing tests paint an
 * Icon straight into an image through draw(), without a window, and judge the result by where its
 * ink lies, how much there is and what colour it has.
 */
#include "ui/kit/icon_vocabulary.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/icon.h"

namespace dz::ui {
namespace {

TEST(IconVocabularyTest, MapsNamesToSymbolsByTheTable) {
  const struct {
    std::string_view name;
    std::string_view symbol;
  } cases[] = {
      {"search", "magnifyingglass"},
      {"cloudCheck", "checkmark.icloud"},
      {"cloudOff", "icloud.slash"},
      {"truck", "box.truck"},
      {"store", "storefront"},
      {"cog", "gearshape"},
      {"logout", "rectangle.portrait.and.arrow.right"},
      {"history", "clock.arrow.circlepath"},
      {"trendUp", "chart.line.uptrend.xyaxis"},
      {"layers", "square.stack.3d.up"},
      {"route", "point.topleft.down.to.point.bottomright.curvepath"},
      {"backspace", "delete.left"},
      {"checkCircleFill", "checkmark.circle.fill"},
      // Two pairs share a symbol.
      {"wallet", "creditcard"},
      {"card", "creditcard"},
      {"barChart", "chart.bar"},
      {"chart-bar", "chart.bar"},
  };
  for (const auto& c : cases) EXPECT_EQ(iconSymbolName(c.name), c.symbol) << c.name;
}

// The inputs are near misses: wrong case, stray spaces, other separators, and symbols used as if
// they were names. Matching is exact, so each falls through to the fallback.
TEST(IconVocabularyTest, NamesOutsideTheVocabularyShowTheQuestionMark) {
  for (std::string_view name : {"", "Search", "SEARCH", " search", "search ", "chart_bar",
                                "chartBar", "questionmark", "magnifyingglass"}) {
    EXPECT_EQ(iconSymbolName(name), "questionmark") << '"' << name << '"';
  }
}

TEST(IconVocabularyTest, HasSixtyFiveDistinctNamesEachWithItsOwnDrawing) {
  const auto names = iconVocabulary();
  ASSERT_EQ(names.size(), 65u);
  // A set drops duplicates, so a repeated name would make it smaller than 65.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 65u);

  const std::string_view unknown = iconResourceForSymbol("questionmark");
  for (std::string_view name : names) {
    const std::string_view symbol = iconSymbolName(name);
    EXPECT_NE(symbol, "questionmark") << name;
    const std::string_view resource = iconResourceForSymbol(symbol);
    // Sharing a drawing is allowed, as "wallet" and "card" do; only the fallback drawing is ruled
    // out, which would mean a symbol without a row in the drawings table.
    EXPECT_NE(resource, unknown) << name << " has no drawing of its own";
    QFile file(QString::fromUtf8(resource.data(), static_cast<qsizetype>(resource.size())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
    EXPECT_TRUE(QSvgRenderer(file.readAll()).isValid()) << resource;
  }
  EXPECT_TRUE(QFile::exists(QString::fromUtf8(unknown.data(), unknown.size())));
}

// The icon's pixels: the box it occupies, the bounding box of its ink and the colours used.
struct Drawn {
  QImage image;
  QRect ink;
  int inkPixels = 0;
  int offTintPixels = 0;  // well-covered pixels whose colour is not the tint
};

// Paints the icon at its current size and scans each pixel. An invalid tint, the default, switches
// the colour check off and leaves offTintPixels at 0.
Drawn draw(Icon& icon, QColor tint = {}) {
  Drawn drawn;
  drawn.image = QImage(static_cast<int>(icon.width()), static_cast<int>(icon.height()),
                       QImage::Format_ARGB32_Premultiplied);
  drawn.image.fill(Qt::transparent);
  QPainter painter(&drawn.image);
  icon.paint(&painter);
  // Painting has to be finished before the pixels are read.
  painter.end();
  for (int y = 0; y < drawn.image.height(); ++y) {
    for (int x = 0; x < drawn.image.width(); ++x) {
      const QRgb pixel = drawn.image.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      drawn.ink |= QRect(x, y, 1, 1);
      ++drawn.inkPixels;
      // The image stores colours multiplied by alpha, so a red of 200 at half coverage reads as
      // about 100; dividing it out makes the value comparable with the tint.
      const QColor colour = QColor::fromRgba(qUnpremultiply(pixel));
      // Rounding errors from that division grow as alpha falls, so faint edge pixels are skipped
      // and the others may differ by 2 per channel.
      if (tint.isValid() && qAlpha(pixel) > 200 &&
          (std::abs(colour.red() - tint.red()) > 2 || std::abs(colour.green() - tint.green()) > 2 ||
           std::abs(colour.blue() - tint.blue()) > 2)) {
        ++drawn.offTintPixels;
      }
    }
  }
  return drawn;
}

TEST(IconVocabularyDrawingTest, OccupiesItsSizeAndDrawsTheTintedGlyphInsideTheInnerBox) {
  Icon icon;
  icon.setName(QStringLiteral("store"));
  icon.setIconSize(20);
  icon.setColor(QColor(200, 30, 40));
  EXPECT_EQ(icon.implicitWidth(), 20);
  EXPECT_EQ(icon.implicitHeight(), 20);
  icon.setSize(QSizeF(icon.implicitWidth(), icon.implicitHeight()));

  const Drawn drawn = draw(icon, QColor(200, 30, 40));
  ASSERT_GT(drawn.inkPixels, 0);
  // The glyph box is 18.4 points, centred: 0.8 points of margin on every side.
  const QRectF glyphBox(0.8, 0.8, 18.4, 18.4);
  // The half-point allowance gives a range of 0.3 to 19.7. Ink is counted in whole pixels, so it
  // has to stay within 1 to 19 and leave the outermost pixel on each side empty.
  EXPECT_TRUE(glyphBox.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(drawn.ink)));
  EXPECT_NEAR(QRectF(drawn.ink).center().x(), 10, 1);
  EXPECT_GT(drawn.ink.width(), 14);
  EXPECT_EQ(drawn.offTintPixels, 0);
}

TEST(IconVocabularyDrawingTest, UnknownNamesDrawTheQuestionMarkAndWeightThickensStrokes) {
  Icon unknown;
  // The capital letter alone puts this name outside the vocabulary.
  unknown.setName(QStringLiteral("Search"));
  unknown.setSize(QSizeF(24, 24));
  EXPECT_EQ(unknown.symbol(), QStringLiteral("questionmark"));
  EXPECT_GT(draw(unknown).inkPixels, 0);

  Icon regular;
  regular.setName(QStringLiteral("list"));
  regular.setIconSize(24);
  regular.setSize(QSizeF(24, 24));
  Icon bold;
  bold.setName(QStringLiteral("list"));
  bold.setIconSize(24);
  // Bold is weight 700, which strokes at the upper limit of 3 instead of 2, so the same glyph at
  // the same size must cover more pixels.
  bold.setWeight(QFont::Bold);
  bold.setSize(QSizeF(24, 24));
  EXPECT_GT(draw(bold).inkPixels, draw(regular).inkPixels);
}

}  // namespace
}  // namespace dz::ui
