/*
 * Checks ViewKit and the kit components that draw with it, mostly by creating small QML items and
 * reading their properties or their drawn extent. Tests that need clicks place the item in a real
 * window through Shown, and the alignment test uses KitWindow for both layout directions. The
 * tenant settings are process-wide, so the test that replaces them must put the defaults back and
 * announce that too.
 */
#include "ui/kit/view_kit.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "model/tenant_settings.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

// An exposed window showing `item` at its top-left corner.
struct Shown {
  // `object` must be a QQuickItem, since the cast result is used unchecked. The wait matters
  // because mouse events are meant for a window that is already on screen.
  explicit Shown(QObject* object, QSize size = {400, 300}) {
    item = qobject_cast<QQuickItem*>(object);
    window.resize(size);
    item->setParentItem(window.contentItem());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // The item belongs to the caller. This body runs before the window member is destroyed, so the
  // item has left the window by then; declare Shown after the item's owner so that it goes first.
  ~Shown() { item->setParentItem(nullptr); }
  QQuickWindow window;
  QQuickItem* item = nullptr;
};

TEST(ViewKitTest, MoneyFollowsTheTenantCurrencyAndDecimals) {
  auto engine = testing::kitEngine();
  auto money = testing::createQml(*engine, "import Dz.Kit\nMoney { value: 1234.5 }");
  ASSERT_TRUE(money);
  // The outer pair U+2066 and U+2069 encloses the whole amount, the inner U+2068 and U+2069 only
  // the currency. The number gets a grouping comma and no padding zeros.
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("\u20661,234.5 \u2068₪\u2069\u2069"));
  money->setProperty("value", 0);
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("\u20660 \u2068₪\u2069\u2069"));

  // The kit reads the process-wide settings; a change shows once it is announced.
  ViewKit& kit = ViewKit::instance();
  money->setProperty("value", 1234.75);
  model::TenantSettings jordan = model::TenantSettings::presets()[2];
  // One decimal makes the setting visible: 1234.75 is then written as 1,234.8, where the default
  // settings give 1,234.75.
  jordan.currencyDecimals = 1;
  model::TenantSettings::setCurrent(jordan);
  // Without this signal the binding would keep its old text, because replacing the settings does
  // not reach QML by itself.
  kit.notifyTenantChanged();
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("\u20661,234.8 \u2068د.أ\u2069\u2069"));
  model::TenantSettings::setCurrent(model::TenantSettings{});
  kit.notifyTenantChanged();
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("\u20661,234.75 \u2068₪\u2069\u2069"));
}

TEST(ViewKitTest, SectionTitlesUpperCaseLettersThatHaveCase) {
  EXPECT_EQ(ViewKit::instance().sectionTitleText(QStringLiteral("stock · المخزون")),
            QStringLiteral("STOCK · المخزون"));
}

TEST(ViewKitTest, DisabledPrimaryButtonIsDimmedAndNeverActs) {
  auto engine = testing::kitEngine();
  for (const bool disabled : {false, true}) {
    auto button = testing::createQml(
        *engine, QByteArray("import Dz.Kit\nPrimaryButton { width: 200; height: 46; "
                            "title: \"حفظ\"; disabled: ") +
                     (disabled ? "true" : "false") + " }");
    ASSERT_TRUE(button);
    Shown shown(button.get());
    // The button's type exists only in QML, so its signal has to be named as a string and looked
    // up at run time.
    QSignalSpy clicked(button.get(), SIGNAL(clicked()));
    // The middle of the 200 by 46 button.
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, QPoint(100, 23));
    EXPECT_EQ(clicked.count(), disabled ? 0 : 1) << disabled;
    const QColor fill =
        button->property("background").value<QObject*>()->property("color").value<QColor>();
    // The dimming is looked for in the alpha of the fill colour; the tolerance allows for the
    // limited precision with which a colour stores it.
    EXPECT_NEAR(fill.alphaF(), disabled ? 0.45 : 1.0, 0.01) << disabled;
    EXPECT_EQ(shown.item->isEnabled(), !disabled);
  }
}

TEST(ViewKitTest, PrimaryButtonWithoutIconHasNoGapBeforeItsTitle) {
  auto engine = testing::kitEngine();
  auto plain = testing::createQml(*engine, "import Dz.Kit\nPrimaryButton { title: \"حفظ\" }");
  auto withIcon = testing::createQml(
      *engine, "import Dz.Kit\nPrimaryButton { title: \"حفظ\"; iconName: \"printer\" }");
  // Both buttons have the same title, so its width and the side room cancel out in the difference,
  // whatever the font measures.
  ASSERT_TRUE(plain && withIcon);
  // Content width plus 32 points of side room; the icon adds its 18 points and 8 of spacing.
  EXPECT_NEAR(withIcon->property("implicitWidth").toDouble() -
                  plain->property("implicitWidth").toDouble(),
              26, 0.01);
}

// In a cell wider than the amount, an amount sits at the leading edge by default; a column
// that asks for Text.AlignRight gets its last digits lined up at the right in both directions.
TEST(ViewKitTest, AmountsAlignAtTheLeadingEdgeOrAsAColumnAsks) {
  auto engine = testing::kitEngine();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    const bool rtl = direction == Qt::RightToLeft;
    testing::KitWindow window(*engine,
                              "Column { x: 10; width: 200\n"
                              "  Money { objectName: \"plain\"; width: 200; value: 12.5 }\n"
                              "  Money { objectName: \"a\"; width: 200; value: 1234.5; "
                              "alignment: Text.AlignRight }\n"
                              "  Money { objectName: \"b\"; width: 200; value: 7; "
                              "alignment: Text.AlignRight } }",
                              direction);
    ASSERT_TRUE(window.ok());
    // Measures the number label inside the named Money, so that the 200-wide cell around it does
    // not count.
    const auto ink = [&](const char* name) {
      return testing::KitWindow::inkRect(
          window.item(name)->findChild<QQuickItem*>(QStringLiteral("numLabel")));
    };
    if (rtl) {
      // The column starts at 10 and is 200 wide, so its right edge, the leading one here, is at
      // 210.
      EXPECT_NEAR(ink("plain").right(), 210, 1);
    } else {
      EXPECT_NEAR(ink("plain").left(), 10, 1);
    }
    // AlignRight must mean the right side under both directions; if it were mirrored, the
    // right-to-left pass would fail here.
    EXPECT_NEAR(ink("a").right(), 210, 1) << rtl;
    EXPECT_NEAR(ink("b").right(), 210, 1) << rtl;
    // The two numbers differ in width, so their equal right edges come from the alignment and not
    // from equal sizes.
    EXPECT_GT(ink("a").width(), ink("b").width());
  }
}

}  // namespace
}  // namespace dz::ui
