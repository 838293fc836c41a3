// The layout audit reads what a rep cannot: a text drawn in (nearly) the colour under it, and a
// text drawn smaller than 8 px. The measurements alone, as tables; small screens that plant each
// fault (and mend it); then the real cart, planted one fault at a time and found, and found clean
// as it is drawn.
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tools/screens/testing/audit_sample.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/testing/screen_audit.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::audit_sees_contrast_and_size {
namespace {

namespace rules = ui::testing::audit_rules;

using audit_sample::auditOf;

// The rule is matched at the head of a finding, and the callers pass it with its colon and space,
// as "size: ". A finding that only mentions the word further along does not count, and an empty
// list gives false.
bool anyStartsWith(const QStringList& findings, const char* rule) {
  return std::any_of(findings.begin(), findings.end(), [&](const QString& finding) {
    return finding.startsWith(QLatin1String(rule));
  });
}

// Three tables and checks in one: the ratio itself, then whether a text is faint over a given
// colour, then the gentler limit for disabled controls. The later parts rest on the ratio, so when
// several fail together, look at the ratio first.
TEST(AuditSeesContrastAndSize, WeighsContrastAsRelativeLuminance) {
  const struct {
    const char* what;
    QColor a;
    QColor b;
    // The ratio is the lighter luminance over the darker, each with 0.05 added. Black on white
    // gives 1.05 / 0.05 = 21, the largest there is, and a colour on itself gives 1, the smallest.
    double ratio;
  } pairs[] = {
      {"black on white", Qt::black, Qt::white, 21.0},
      {"one colour", QColor(0x3a7bd5), QColor(0x3a7bd5), 1.0},
      {"mid grey on white", QColor(0x777777), Qt::white, 4.48},
      {"white on pure blue", Qt::white, Qt::blue, 8.59},
      {"light grey on white", QColor(0xcccccc), Qt::white, 1.61},
  };
  for (const auto& p : pairs) {
    // The table holds ratios to two decimals, so 0.01 covers their rounding: #777777 on white
    // comes to about 4.48.
    EXPECT_NEAR(rules::contrastRatio(p.a, p.b), p.ratio, 0.01) << p.what;
    // The lighter colour has to be picked inside the function. Dividing the first by the second as
    // given would turn 21 into about 0.05 here.
    EXPECT_NEAR(rules::contrastRatio(p.b, p.a), p.ratio, 0.01) << p.what << " (the other way)";
  }

  const QColor paper(0xfafafa);
  const QColor tint(0x2e8a7a);
  const struct {
    const char* what;
    QColor text;
    // Opacity comes apart from the colour's own alpha, and either one alone can make a text faint.
    // The table dims the ink once through each, with no fading on the other side, so that dropping
    // one of the two from the blend shows up.
    double opacity;
    QColor under;
    bool faint;
  } texts[] = {
      {"a label in its button's tint", tint, 1.0, tint, true},
      {"a label a shade off its button's tint", tint.lighter(110), 1.0, tint, true},
      {"white on the tint", Qt::white, 1.0, tint, false},
      {"ink on paper", QColor(0x222222), 1.0, paper, false},
      {"ink at a tenth of its opacity", QColor(0x222222), 0.1, paper, true},
      {"ink whose own alpha is a tenth", QColor(0x1a, 0x22, 0x22, 25), 1.0, paper, true},
      {"ink at half its opacity", QColor(0x222222), 0.5, paper, false},
      {"light grey on paper", QColor(0xd4d4d4), 1.0, paper, true},
      {"mid grey on paper", QColor(0x9a9a9a), 1.0, paper, false},
  };
  // The text is blended over the colour under it before it is weighed. Ink #222222 at 0.1 over
  // #fafafa becomes about #e4e4e4, near 1.2:1 and faint; at 0.5 it becomes about #8e8e8e, near
  // 3.1:1 and not. The two plain greys close in on the limit of 1.5 from both sides, at about 1.4
  // and 2.7.
  for (const auto& t : texts) {
    EXPECT_EQ(rules::faintAgainst(t.text, t.opacity, t.under).has_value(), t.faint) << t.what;
  }

  // A disabled button at half opacity: its white label over its fill, both dimmed over the
  // sheet, is faint by design (below 1.5:1) but shows; a label in the page's colour on an
  // outlined one shows nothing.
  const QColor dimmedFill = rules::blendedOver(tint, 0.5, Qt::white);
  // The fill is dimmed over white first and the label then over that result, in the order they are
  // painted. The fill becomes about (151, 197, 189), the label about (203, 226, 222), and the two
  // stand near 1.4:1, just under the ordinary limit.
  EXPECT_TRUE(rules::faintAgainst(Qt::white, 0.5, dimmedFill).has_value());
  // The same pair passes once the disabled limit is given as the fourth argument, so that limit
  // has to stay under about 1.4.
  EXPECT_FALSE(
      rules::faintAgainst(Qt::white, 0.5, dimmedFill, rules::kMinContrastDisabled).has_value());
  // A colour blended over itself at whatever opacity stays that colour, so the ratio is 1:1. The
  // disabled limit therefore has to stay above 1, or a label that cannot be seen would pass.
  EXPECT_TRUE(rules::faintAgainst(paper, 0.5, paper, rules::kMinContrastDisabled).has_value());
}

// The size that counts is the font's pixel size times the scale it is drawn with. 10 px at 0.8 is
// 8 and passes, 10 px at 0.7 is 7 and does not, and 4 px at 2.0 passes although the font itself is
// tiny.
TEST(AuditSeesContrastAndSize, MeasuresTheSizeATextIsDrawnAt) {
  const struct {
    const char* what;
    double pixelSize;
    double scale;
    bool small;
  } cases[] = {
      {"a line total at 7 px", 7, 1.0, true},
      {"a caption at 8 px", 8, 1.0, false},
      {"a currency at 10 px shrunk to 0.8", 10, 0.8, false},
      {"a currency at 10 px shrunk to 0.7", 10, 0.7, true},
      {"a price at 16 px shrunk to 0.45", 16, 0.45, true},
      {"a 4 px text magnified twice", 4, 2.0, false},
      {"a rounding's worth below 8", 10, 0.7999999, false},
  };
  // Exactly 8 is large enough, and so is 10 x 0.7999999 = 7.999999. Without that small allowance,
  // scales multiplied as floating point numbers would report texts that are meant to be 8 px.
  for (const auto& c : cases) {
    EXPECT_EQ(rules::drawnTooSmall(c.pixelSize, c.scale).has_value(), c.small) << c.what;
  }
}

// A 40x20 box of `under`, with `glyphShare` percent of its pixels (whole columns from the left,
// then an anti-aliased column) in `glyph`.
QImage drawnBox(const QColor& under, const QColor& glyph, int glyphShare) {
  // The image is larger than the box, with 10 px to spare at each side and 5 above and below. A
  // reading that strays outside the box picks up the dark surround and no longer matches the
  // expected colour.
  QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x101010));  // what lies around the box
  QPainter painter(&image);
  painter.fillRect(QRect(10, 5, 40, 20), under);
  // Whole columns by integer division: a share of 30 gives 12 of the 40 columns and 75 gives 30.
  // The share must stay below 100, because the softened column goes just after these and would
  // land outside the box.
  const int columns = 40 * glyphShare / 100;
  painter.fillRect(QRect(10, 5, columns, 20), glyph);
  QColor edge = glyph;
  // Half alpha over `under` makes a third colour, neither glyph nor background, as the soft edge
  // of a real letter does. The reading must not take it for the background.
  edge.setAlphaF(0.5);
  painter.fillRect(QRect(10 + columns, 5, 1, 20), edge);
  return image;
}

// The colour most seen in the box is not simply the answer. With ink on 24 of 40 columns the paper
// is still expected, so the glyphs' colour has to be set aside. When that colour takes 30 of 40
// columns, or the whole box, it is itself expected as the background, otherwise a label in its
// button's tint could not be found.
TEST(AuditSeesContrastAndSize, ReadsTheColourUnderAText) {
  const QRect box(10, 5, 40, 20);
  const QColor paper(0xfafafa);
  const QColor ink(0x222222);
  const QColor tint(0x2e8a7a);
  const struct {
    const char* what;
    QImage image;
    QColor glyph;
    QColor expected;
  } cases[] = {
      {"ink glyphs over a third of a paper box", drawnBox(paper, ink, 30), ink, paper},
      {"a heavy figure over most of its paper box", drawnBox(paper, ink, 60), ink, paper},
      {"a label in its button's tint: the tint alone", drawnBox(tint, tint, 40), tint, tint},
      {"a label in its button's tint, the glyphs' colour over three quarters of the box",
       drawnBox(paper, tint, 75), tint, tint},
  };
  for (const auto& c : cases) {
    const auto under = rules::backgroundUnder(c.image, box, c.glyph, 1.0);
    // An assertion that stops the test, because the lines below read through the optional.
    ASSERT_TRUE(under.has_value()) << c.what;
    // The distance is the sum of the three channel differences. Up to 6 in all is let through,
    // room for rounding but far too little to confuse paper with ink or tint.
    const int off = std::abs(under->red() - c.expected.red()) +
                    std::abs(under->green() - c.expected.green()) +
                    std::abs(under->blue() - c.expected.blue());
    EXPECT_LE(off, 6)
        << c.what << ": " << under->name().toStdString();
  }
  // The box starts at x 70 and the image is 60 wide, so no pixel can be read. The answer has to be
  // empty, not a made-up colour.
  EXPECT_FALSE(rules::backgroundUnder(drawnBox(paper, ink, 30), QRect(70, 40, 10, 10), ink, 1.0))
      << "a box outside the image";
}

// A button disabled and drawn at half opacity (the van's move-all button), its fill in
// `fillColour`, its label in `labelColour`.
#define DZ_HALF_OPACITY_BUTTON(fillColour, labelColour)                                      \
  "T.AbstractButton { x: 40; y: 40; width: 240; height: 52; enabled: false; opacity: 0.5;" \
  "  background: Rectangle { radius: 6; color: " fillColour "; border.width: 1;"           \
  "    border.color: Theme.line }"                                                           \
  "  contentItem: Item { Text { anchors.centerIn: parent; text: 'نقل كل المخزون';"          \
  "    font: Theme.font(15.5, Font.Bold); color: " labelColour " } } }"

// Each fault planted in a small screen, found under its rule, and the same screen mended, found
// clean.
TEST(AuditSeesContrastAndSize, ReportsEachPlantedFault) {
  // The first faulty sample reaches its label through the child order inside PrimaryButton's
  // content item. If that tree changes, the path here has to follow it, or the tint lands on the
  // wrong item or nowhere. The two scaled samples share a 14 px font: 14 x 0.5 = 7 is found, while
  // 14 x 0.6 = 8.4 passes.
  const struct {
    const char* what;
    QByteArray faulty;
    QByteArray mended;
    const char* rule;
    // Last in the struct and with a default, so a case names a direction only when it is drawn
    // left to right.
    Qt::LayoutDirection direction = Qt::RightToLeft;
  } cases[] = {
      {"a button's label in the button's tint",
       "PrimaryButton { x: 40; y: 40; width: 200; title: 'تأكيد الطلب';"
       "  Component.onCompleted: contentItem.children[0].children[1].children[0].color ="
       "    background.color }",
       "PrimaryButton { x: 40; y: 40; width: 200; title: 'تأكيد الطلب' }", "contrast: "},
      {"a disabled outlined button's label in the page's colour",
       DZ_HALF_OPACITY_BUTTON("'transparent'", "Theme.paper"),
       DZ_HALF_OPACITY_BUTTON("'transparent'", "Theme.ink2"), "contrast: "},
      {"a text in the page's own colour",
       "Text { x: 40; y: 40; text: 'المجموع'; color: Theme.paper }",
       "Text { x: 40; y: 40; text: 'المجموع'; color: Theme.ink }", "contrast: "},
      {"a heavy figure in its pill's colour, left to right",
       "Rectangle { x: 40; y: 40; width: 120; height: 30; color: Theme.ink;"
       "  Text { anchors.centerIn: parent; text: '888'; font: Theme.font(24, Font.Black);"
       "    color: Theme.ink } }",
       "Rectangle { x: 40; y: 40; width: 120; height: 30; color: Theme.ink;"
       "  Text { anchors.centerIn: parent; text: '888'; font: Theme.font(24, Font.Black);"
       "    color: Theme.onAccent } }",
       "contrast: ", Qt::LeftToRight},
      {"a caption dimmed to a tenth by its row",
       "Item { x: 40; y: 40; width: childrenRect.width; height: 30; opacity: 0.1;"
       "  Text { text: 'آخر مزامنة' } }",
       "Item { x: 40; y: 40; width: childrenRect.width; height: 30; opacity: 0.6;"
       "  Text { text: 'آخر مزامنة' } }",
       "contrast: "},
      {"a line total at 7 px",
       "Num { x: 40; y: 40; text: '1,234.5'; font.pixelSize: 7 }",
       "Num { x: 40; y: 40; text: '1,234.5'; font.pixelSize: 8 }", "size: "},
      {"a price shrunk to 7 px by its row's scale",
       "Item { x: 40; y: 40; width: childrenRect.width; height: 20; scale: 0.5;"
       "  transformOrigin: Item.TopLeft; Text { text: '1,234.5'; font.pixelSize: 14 } }",
       "Item { x: 40; y: 40; width: childrenRect.width; height: 20; scale: 0.6;"
       "  transformOrigin: Item.TopLeft; Text { text: '1,234.5'; font.pixelSize: 14 } }",
       "size: "},
      {"a field's typed text at 7 px",
       "TextInput { x: 40; y: 40; width: 200; text: 'ملاحظة'; font.pixelSize: 7 }",
       "TextInput { x: 40; y: 40; width: 200; text: 'ملاحظة'; font.pixelSize: 12 }", "size: "},
  };
  for (const auto& c : cases) {
    const QStringList faulty = auditOf(c.faulty, c.direction);
    // The planted fault need not be the only finding. A sample may upset other rules as well, as
    // long as the expected one is among them.
    EXPECT_TRUE(anyStartsWith(faulty, c.rule))
        << c.what << ": not found under \"" << c.rule << "\" in:\n"
        << faulty.join('\n').toStdString();
    const QStringList mended = auditOf(c.mended, c.direction);
    // Stricter than the check above: a mended screen must have no finding under whatever rule. A
    // sample that is untidy in some other way fails here, which shows that the mend and nothing
    // else decides the result.
    EXPECT_TRUE(mended.isEmpty()) << c.what << ", mended:\n" << mended.join('\n').toStdString();
  }
}

// What is drawn so by design, or not drawn at all: none is a finding.
TEST(AuditSeesContrastAndSize, LeavesWhatIsReadableOrNotDrawn) {
  // Each body keeps one thing that would be reported if its surroundings were ignored: a 6 px text
  // at zero opacity or in a section of no height, or a white text that an open sheet covers. They
  // guard against false alarms, so a new exemption in the audit belongs here with a sample.
  const struct {
    const char* what;
    QByteArray body;
  } cases[] = {
      {"a disabled button, its fill dimmed",
       "PrimaryButton { x: 40; y: 40; width: 200; title: 'تأكيد الطلب'; disabled: true }"},
      {"a disabled button at half opacity, label and fill dimmed alike",
       DZ_HALF_OPACITY_BUTTON("Theme.accent", "Theme.onAccent")},
      {"a field's placeholder",
       "FramedTextField { x: 40; y: 40; width: 200; placeholder: 'ابحث عن منتج' }"},
      {"white words on a dark card",
       "Rectangle { x: 40; y: 40; width: 200; height: 40; color: Theme.ink;"
       "  Text { anchors.centerIn: parent; text: 'مدفوع'; color: 'white' } }"},
      {"a text under a sheet of its own colour",
       "Text { x: 40; y: 40; text: 'المجموع'; color: 'white' }"
       "BottomSheet { anchors.fill: parent; open: true;"
       "  Item { implicitHeight: 260 } }"},
      {"a tiny text hidden by its row's opacity",
       "Item { x: 40; y: 40; width: 200; height: 30; opacity: 0;"
       "  Text { text: 'مخفي'; font.pixelSize: 6; color: Theme.paper } }"},
      {"a tiny text in a folded section",
       "Item { x: 40; y: 40; width: 200; height: 0; clip: true;"
       "  Text { text: 'مطوي'; font.pixelSize: 6 } }"},
      {"a small icon", "Icon { x: 40; y: 40; name: 'x'; size: 6; color: Theme.ink3 }"},
  };
  for (const auto& c : cases) {
    const QStringList findings = auditOf(c.body);
    EXPECT_TRUE(findings.isEmpty()) << c.what << ":\n" << findings.join('\n').toStdString();
  }
}

#undef DZ_HALF_OPACITY_BUTTON

// ---- The real cart

using probe::Drawing;
using probe::drawingName;

// Holds no state of its own. The parameter is the window's size and its direction, and each pair
// runs the whole body below.
class AuditSeesContrastAndSizeInTheCart : public ::testing::TestWithParam<Drawing> {};

// The audit's "contrast" and "size" findings in the window as it is drawn now.
QStringList readabilityFindings(QQuickWindow& window, Qt::LayoutDirection direction) {
  // Property changes made just before the call may still have events waiting. They are handled
  // first, so that the picture and the items describe the same moment.
  QCoreApplication::processEvents();
  const QImage drawn = window.grabWindow();
  QStringList found;
  // The audit gets both the live items and the picture, one for what should be there and the other
  // for the colours really drawn. Grabbing before a change and auditing after it would set the two
  // at odds.
  for (const auto& finding : ui::testing::auditWindow(window, direction, drawn)) {
    // Other rules' findings are dropped, so this test speaks only of contrast and size and does
    // not fail over the cart's layout.
    if (finding.rule == QLatin1String("contrast") || finding.rule == QLatin1String("size")) {
      found << finding.toString();
    }
  }
  return found;
}

// The first shown item named `name` whose box lies in the window.
QQuickItem* shownInWindow(QQuickWindow& window, const QString& name) {
  // Window coordinates, with the origin at the window's own corner, to match the rectangles
  // compared with it.
  const QRectF inWindow(0, 0, window.width(), window.height());
  for (QQuickItem* item :
       probe::visibleItemsNamed(window, [&](const QString& n) { return n == name; })) {
    // A name may belong to several items, such as one total for each cart line, and some can be
    // scrolled out. A fault planted on one of those would not be in the picture. The opacity
    // looked at here is the item's own; with no match the result is null and the callers assert on
    // it.
    if (probe::liesWithin(inWindow, probe::windowRect(item)) && item->opacity() > 0) return item;
  }
  return nullptr;
}

// The real cart of a customer who owes, as the shell draws it: found clean; its confirm button's
// label planted in the button's tint, found under "contrast" and named; mended, clean again; a
// line's total planted at 7 px, found under "size" and named.
TEST_P(AuditSeesContrastAndSizeInTheCart, FindsEachPlantedFaultAndNothingElse) {
  const Drawing drawing = GetParam();
  // The body runs inside a callback, so a failed ASSERT leaves the callback and not the test
  // function around it. Everything that needs the window has to stay within it.
  probe::lookAt(
      QStringLiteral("MainShellCart"), QStringLiteral("seeded"), drawing.size, drawing.direction,
      [&](QQuickWindow& window) {
        // The untouched cart is audited first. Only because it is clean can a later finding be put
        // down to the change made just before it.
        const QStringList clean = readabilityFindings(window, drawing.direction);
        EXPECT_TRUE(clean.isEmpty()) << "as drawn:\n" << clean.join('\n').toStdString();

        QQuickItem* label = shownInWindow(window, QStringLiteral("confirmOrderLabel"));
        QQuickItem* button = shownInWindow(window, QStringLiteral("confirmOrderButton"));
        ASSERT_NE(label, nullptr) << "no confirm label in the window";
        ASSERT_NE(button, nullptr);
        // The background is reached through the button's property. The value is null when the
        // property is absent or holds something else, hence the assertion before it is used.
        auto* background = button->property("background").value<QQuickItem*>();
        ASSERT_NE(background, nullptr);
        // Kept before the colour is overwritten, since the mend further down puts back this very
        // value.
        const QVariant labelColour = label->property("color");
        label->setProperty("color", background->property("color"));
        const QStringList blank = readabilityFindings(window, drawing.direction);
        // Both the rule and the item's name must stand in the same finding. A contrast finding
        // about some other text would not show that the planted label was seen.
        EXPECT_TRUE(std::any_of(blank.begin(), blank.end(), [](const QString& finding) {
          return finding.startsWith(QLatin1String("contrast: ")) &&
                 finding.contains(QLatin1String("#confirmOrderLabel"));
        })) << "the label in its button's tint, not found in:\n"
            << blank.join('\n').toStdString();
        label->setProperty("color", labelColour);
        // Audited again before the next plant, so that the size check starts from a clean cart and
        // not from one that still carries the first fault.
        const QStringList mended = readabilityFindings(window, drawing.direction);
        EXPECT_TRUE(mended.isEmpty())
            << "the label's colour back:\n" << mended.join('\n').toStdString();

        QQuickItem* total = shownInWindow(window, QStringLiteral("lineTotal"));
        ASSERT_NE(total, nullptr) << "no line total in the window";
        // The font is copied, changed and set back whole. Family and weight stay as they were, and
        // the size alone differs.
        QFont font = total->property("font").value<QFont>();
        font.setPixelSize(7);
        total->setProperty("font", font);
        const QStringList small = readabilityFindings(window, drawing.direction);
        // The finding has to give the measured size as well as the name: "7.0 px" is the planted 7
        // at a scale of 1.
        EXPECT_TRUE(std::any_of(small.begin(), small.end(), [](const QString& finding) {
          return finding.startsWith(QLatin1String("size: ")) &&
                 finding.contains(QLatin1String("lineTotal/")) &&
                 finding.contains(QLatin1String("7.0 px"));
        })) << "the line total at 7 px, not found in:\n"
            << small.join('\n').toStdString();
      });
}

// Two window sizes by two directions, four runs. The last argument turns each pair into the end of
// the test's name, which GoogleTest needs to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cart, AuditSeesContrastAndSizeInTheCart,
    ::testing::Values(Drawing{probe::kWideWindow, Qt::RightToLeft},
                      Drawing{probe::kWideWindow, Qt::LeftToRight},
                      Drawing{probe::kCompactWindow, Qt::RightToLeft},
                      Drawing{probe::kCompactWindow, Qt::LeftToRight}),
    [](const ::testing::TestParamInfo<Drawing>& info) { return drawingName(info.param); });

}  // namespace
}  // namespace dz::screens::audit_sees_contrast_and_size
