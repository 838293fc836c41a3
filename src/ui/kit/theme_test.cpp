/*
 * Checks the shared Theme from C++ and through QML: its colours against oklchColor for literal
 * lightness, chroma and hue, its accent in both modes, and its fonts by the face and size that
 * really result. The tests work on the one process-wide instance, so a test that switches
 * accentMoveMode on must switch it off before it ends, or the later ones start in the wrong mode.
 * The QML tests build items in an engine from kitEngine() and read the outcome back through
 * properties by name.
 */
#include "ui/kit/theme.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "model/colors.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/kit_resources.h"

namespace dz::ui {
namespace {

// Goes through the same toQColor as the palette getters in theme.h, so both sides round alike and
// the tests can compare colours exactly.
QColor oklch(double l, double c, double h, double opacity = 1) {
  return toQColor(model::oklchColor(l, c, h, opacity));
}

TEST(ThemeTest, PaletteColoursAreTheModelsOklchColours) {
  const struct {
    const char* name;
    double l, c, h, opacity;
  } palette[] = {
      {"paper", 0.985, 0.005, 80, 1},   {"surface", 1, 0, 0, 1},
      {"surface2", 0.96, 0.007, 80, 1}, {"surface3", 0.93, 0.008, 80, 1},
      {"sunken", 0.96, 0.006, 80, 1},   {"lineSoft", 0.91, 0.008, 80, 1},
      {"line", 0.88, 0.010, 80, 1},     {"lineStrong", 0.78, 0.012, 80, 1},
      {"ink", 0.18, 0.008, 80, 1},      {"ink2", 0.28, 0.010, 80, 1},
      {"ink3", 0.50, 0.013, 80, 1},     {"ink4", 0.62, 0.012, 80, 1},
      {"ink5", 0.72, 0.010, 80, 1},     {"onAccent", 0.99, 0.003, 80, 1},
      {"ok", 0.50, 0.10, 145, 1},       {"okSoft", 0.95, 0.04, 145, 1},
      {"warn", 0.72, 0.13, 75, 1},      {"warnSoft", 0.96, 0.05, 85, 1},
      {"warnInk", 0.22, 0.05, 75, 1},   {"danger", 0.55, 0.15, 30, 1},
      {"dangerSoft", 0.95, 0.04, 30, 1}, {"info", 0.55, 0.08, 235, 1},
      {"infoSoft", 0.95, 0.025, 235, 1}, {"scrim", 0.18, 0.008, 80, 0.42},
  };
  const Theme& theme = Theme::instance();
  for (const auto& colour : palette) {
    // Reading by property name covers the Q_PROPERTY declarations that QML depends on, not just
    // the C++ getters. A name the theme does not declare yields an invalid QColor, which equals no
    // expected colour.
    EXPECT_EQ(theme.property(colour.name).value<QColor>(),
              oklch(colour.l, colour.c, colour.h, colour.opacity))
        << colour.name;
  }
}

TEST(ThemeTest, AccentFollowsTheConsoleModeAndNotifiesOnlyOnChange) {
  Theme& theme = Theme::instance();
  ASSERT_FALSE(theme.accentMoveMode());
  QSignalSpy changed(&theme, &Theme::accentMoveModeChanged);
  EXPECT_EQ(theme.accent(), oklch(0.56, 0.115, 50));

  theme.setAccentMoveMode(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(theme.accent(), oklch(0.56, 0.115, 195));
  // accentTint takes the mode as an argument and changes only the hue; lightness and chroma stay
  // those of the caller.
  EXPECT_EQ(theme.accentTint(0.36, 0.075, theme.accentMoveMode()), oklch(0.36, 0.075, 195));
  // Setting the mode it already has must stay silent: the count remains 1.
  theme.setAccentMoveMode(true);
  EXPECT_EQ(changed.count(), 1);

  theme.setAccentMoveMode(false);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(theme.accent(), oklch(0.56, 0.115, 50));
}

TEST(ThemeTest, QmlBindingsRedrawAccentColoursWhenTheModeSwitches) {
  auto engine = testing::kitEngine();
  auto pill = testing::createQml(*engine, "import QtQuick\nimport Dz.Kit\n"
                                          "Pill { kind: ViewKit.Accent; dot: true; text: \"x\" }");
  auto button = testing::createQml(*engine, "import QtQuick\nimport Dz.Kit\n"
                                            "PrimaryButton { title: \"حفظ\" }");
  ASSERT_TRUE(pill && button);
  // Looks the fill up again on each call, so that it gives the colour of the moment and not one
  // captured before the mode switched.
  const auto buttonFill = [&] {
    return button->property("background").value<QObject*>()->property("color").value<QColor>();
  };
  EXPECT_EQ(pill->property("textColor").value<QColor>(), oklch(0.36, 0.075, 50));
  EXPECT_EQ(buttonFill(), oklch(0.56, 0.115, 50));

  // The change signal re-evaluates the bindings before the setter returns, so the colours can be
  // read at once without running the event loop.
  Theme::instance().setAccentMoveMode(true);
  EXPECT_EQ(pill->property("textColor").value<QColor>(), oklch(0.36, 0.075, 195));
  EXPECT_EQ(buttonFill(), oklch(0.56, 0.115, 195));
  Theme::instance().setAccentMoveMode(false);
  EXPECT_EQ(buttonFill(), oklch(0.56, 0.115, 50));
}

TEST(ThemeTest, FontsUseTheBundledFacesWithTabularDigits) {
  const QFont font = Theme::instance().font(11.5, QFont::DemiBold);
  // families() only repeats what was asked for, in fallback order. QFontInfo below reports the
  // face that was matched, so that check fails when the bundled font is not loaded.
  EXPECT_EQ(font.families(), (QStringList{"IBM Plex Sans Arabic", "IBM Plex Mono"}));
  EXPECT_EQ(font.weight(), QFont::DemiBold);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IBM Plex Sans Arabic"));
  EXPECT_EQ(QFontInfo(Theme::instance().font(14, QFont::Bold)).family(),
            QStringLiteral("IBM Plex Sans Arabic"));

  // Qt draws whole pixel sizes only (asked for 11.5 in points, it draws 12 too): the kit's
  // font says what is drawn.
  EXPECT_EQ(font.pixelSize(), 12);
  QFont inPoints = font;
  // Converts 11.5 pixels to points by the screen's density: at 96 dots per inch, 11.5 * 72 / 96 =
  // 8.625 points. If the size is drawn as 12 pixels either way, both fonts give the sample the
  // same width.
  inPoints.setPointSizeF(11.5 * 72 / QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  const QString sample = QStringLiteral("الطلبات والمدفوعات 1234567890");
  EXPECT_EQ(QFontMetricsF(inPoints).horizontalAdvance(sample),
            QFontMetricsF(font).horizontalAdvance(sample));

  // Columns of numbers line up: every digit has the same advance.
  const QFontMetricsF metrics(Theme::instance().font(14));
  // The loop starts at '1' because '0' is the width the others are compared with.
  for (char digit = '1'; digit <= '9'; ++digit) {
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)),
              metrics.horizontalAdvance(QLatin1Char('0')))
        << digit;
  }
}

TEST(ThemeTest, TheAppFontIsTheBundledFaceAtTheDefaultSize) {
  installAppFont();
  const QFont font = QGuiApplication::font();
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IBM Plex Sans Arabic"));
  EXPECT_EQ(font, Theme::instance().defaultFont());
  EXPECT_NEAR(QFontInfo(font).pixelSize(), Theme::kDefaultPixelSize, 0.5);

  // A Text that sets no font draws with it.
  auto engine = testing::kitEngine();
  // Imports QtQuick alone, so the face can come only from the application font and not from a kit
  // component.
  auto text = testing::createQml(*engine, "import QtQuick\nText { text: \"بقالة\" }");
  ASSERT_TRUE(text);
  EXPECT_EQ(QFontInfo(text->property("font").value<QFont>()).family(),
            QStringLiteral("IBM Plex Sans Arabic"));
}

}  // namespace
}  // namespace dz::ui
