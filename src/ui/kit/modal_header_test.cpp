/*
 * Lays out a real `ModalHeader` in a test window and measures its named parts, so the expected
 * numbers are the header's spacing as drawn. The tests cover the height with and without a
 * subtitle, the mirrored placement in both layout directions, and the close signal. They find the
 * parts by `objectName`, so renaming one in the QML breaks them.
 */
#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// Both texts are pasted unescaped into QML string literals, so a double quote or a backslash in
// them would change the snippet.
QByteArray header(const char* title, const char* subtitle) {
  return QByteArray("ModalHeader { objectName: \"header\"; width: 360; title: \"") + title +
         "\"; subtitle: \"" + subtitle + "\" }";
}

TEST(ModalHeaderTest, HeightIsTheTitleBlockOrCloseButtonPlusEighteenAboveAndBelow) {
  auto engine = testing::kitEngine();
  KitWindow plain(*engine, header("تسجيل دفعة", ""), Qt::RightToLeft);
  KitWindow withSubtitle(*engine, header("تسجيل دفعة", "بقالة النور — **الرصيد** 250"),
                         Qt::RightToLeft);
  // Stops here if either snippet failed, since the measurements below need the items of both
  // windows.
  ASSERT_TRUE(plain.ok() && withSubtitle.ok());
  const QRectF titles = KitWindow::rect(withSubtitle.item("modalHeaderTitles"));
  const QRectF whole = KitWindow::rect(withSubtitle.item("header"));
  EXPECT_EQ(titles.top() - whole.top(), 18);
  EXPECT_EQ(whole.bottom() - titles.bottom(), 18);
  // One line of 12.5-point subtitle and the 2-point gap under the title, nothing more: 84.
  const double titleLine = KitWindow::rect(plain.item("modalHeaderTitle")).height();
  // The title line is measured in the window without a subtitle and the subtitle line in the
  // other; the sum below therefore also shows that adding a subtitle leaves the title's height
  // alone.
  const double subtitleLine = KitWindow::rect(withSubtitle.item("modalHeaderSubtitle")).height();
  EXPECT_LT(subtitleLine, titleLine);
  EXPECT_EQ(whole.height(), 18 + titleLine + 2 + subtitleLine + 18);
  // With 18 + 2 + 18 = 38 fixed, the two text lines must come to 46 together, so a change in font
  // metrics shows up here.
  EXPECT_EQ(whole.height(), 84);
  // A title alone is lower than the close button, which then sets the height.
  EXPECT_LT(titleLine, 34);
  // 18 + 34 + 18 = 70, where 34 is the close button's side.
  EXPECT_EQ(plain.item("header")->height(), 18 + 34 + 18);
}

TEST(ModalHeaderTest, TitleSitsAtTheLeadingEdgeAndALongOneWrapsBeforeTheCloseButton) {
  auto engine = testing::kitEngine();
  const char* longTitle = "تعديل الدفعة المرتبطة بالطلب رقم ٣٤٥ للزبون بقالة النور في رام الله";
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    const bool rtl = direction == Qt::RightToLeft;
    KitWindow window(*engine, header(longTitle, "سطر"), direction);
    ASSERT_TRUE(window.ok());
    const QRectF whole = KitWindow::rect(window.item("header"));
    const QRectF close = KitWindow::rect(window.item("modalHeaderClose"));
    // The ink rectangle is used for the texts, with a tolerance of 1 in the edge checks below,
    // while the button's edges must match exactly.
    const QRectF title = KitWindow::inkRect(window.item("modalHeaderTitle"));
    const QRectF subtitle = KitWindow::inkRect(window.item("modalHeaderSubtitle"));
    EXPECT_EQ(close.size(), QSizeF(34, 34));
    EXPECT_EQ(close.top(), 18);
    // Proves that the title really wrapped; a title that fitted on one line would make the check
    // against the close button say little.
    EXPECT_GT(window.item("modalHeaderTitle")->property("lineCount").toInt(), 1) << rtl;
    if (rtl) {
      EXPECT_EQ(close.left(), whole.left() + 20);
      EXPECT_NEAR(title.right(), whole.right() - 20, 1);
      EXPECT_NEAR(subtitle.right(), whole.right() - 20, 1);
      // The wrapped title may touch the button's inner edge but not cross it; the button takes the
      // 34 points after the 20-point margin.
      EXPECT_GE(title.left(), close.right());
    } else {
      EXPECT_EQ(close.right(), whole.right() - 20);
      EXPECT_NEAR(title.left(), whole.left() + 20, 1);
      EXPECT_NEAR(subtitle.left(), whole.left() + 20, 1);
      EXPECT_LE(title.right(), close.left());
    }
  }
}

TEST(ModalHeaderTest, TheCloseButtonReportsTheTap) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine,
                   "property int closes: 0\n"
                   "ModalHeader { objectName: \"header\"; width: 360; title: \"عنوان\"\n"
                   "  onClose: parent.closes++ }",
                   Qt::RightToLeft);
  ASSERT_TRUE(window.ok());
  // Clicks the centre of the laid-out button, so the signal has to come through real hit testing;
  // the handler counts on the root item, and exactly one close is expected.
  window.click(KitWindow::rect(window.item("modalHeaderClose")).center());
  EXPECT_EQ(window.root()->property("closes").toInt(), 1);
}

}  // namespace
}  // namespace dz::ui
