#include "ui/kit/view_kit.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"

namespace dz::ui {
namespace {

// An exposed window showing `item` at its top-left corner.
struct Shown {
  explicit Shown(QObject* object, QSize size = {400, 300}) {
    item = qobject_cast<QQuickItem*>(object);
    window.resize(size);
    item->setParentItem(window.contentItem());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  ~Shown() { item->setParentItem(nullptr); }
  QQuickWindow window;
  QQuickItem* item = nullptr;
};

TEST(ViewKitTest, MoneyFollowsTheTenantCurrencyAndDecimals) {
  auto engine = testing::kitEngine();
  auto money = testing::createQml(*engine, "import Dz.Kit\nMoney { value: 1234.5 }");
  ASSERT_TRUE(money);
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("1,234.5 ₪"));
  money->setProperty("value", 0);
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("0 ₪"));

  ViewKit& kit = ViewKit::instance();
  money->setProperty("value", 1234.75);
  kit.setCurrency(QStringLiteral("JD"));
  kit.setCurrencyDecimals(1);
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("1,234.8 JD"));
  kit.setCurrency(QStringLiteral("₪"));
  kit.setCurrencyDecimals(2);
  EXPECT_EQ(money->property("text").toString(), QStringLiteral("1,234.75 ₪"));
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
    QSignalSpy clicked(button.get(), SIGNAL(clicked()));
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, QPoint(100, 23));
    EXPECT_EQ(clicked.count(), disabled ? 0 : 1) << disabled;
    const QColor fill =
        button->property("background").value<QObject*>()->property("color").value<QColor>();
    EXPECT_NEAR(fill.alphaF(), disabled ? 0.45 : 1.0, 0.01) << disabled;
    EXPECT_EQ(shown.item->isEnabled(), !disabled);
  }
}

TEST(ViewKitTest, PrimaryButtonWithoutIconHasNoGapBeforeItsTitle) {
  auto engine = testing::kitEngine();
  auto plain = testing::createQml(*engine, "import Dz.Kit\nPrimaryButton { title: \"حفظ\" }");
  auto withIcon = testing::createQml(
      *engine, "import Dz.Kit\nPrimaryButton { title: \"حفظ\"; iconName: \"printer\" }");
  ASSERT_TRUE(plain && withIcon);
  // Content width plus 32 points of side room; the icon adds its 18 points and 8 of spacing.
  EXPECT_NEAR(withIcon->property("implicitWidth").toDouble() -
                  plain->property("implicitWidth").toDouble(),
              26, 0.01);
}

}  // namespace
}  // namespace dz::ui
