// Drives the text field in an offscreen window with real key and focus events.
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"

namespace dz::ui {
namespace {

// A screen holding two fields; the first is bound to `value` the way a view-model binds it.
class UIKitTextFieldTest : public ::testing::Test {
 protected:
  // Builds the screen, puts it into the window and waits until the window is active, since an item
  // gets active focus and keys only there. A failed assertion here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    engine_ = testing::kitEngine();
    screen_ = testing::createQml(
        *engine_,
        "import QtQuick\nimport Dz.Kit\n"
        "Item { width: 300; height: 100\n"
        "  property string value: \"12\"\n"
        "  property int ends: 0\n"
        "  property int edits: 0\n"
        "  UIKitTextField { objectName: \"first\"; width: 200; height: 30\n"
        "    text: parent.value; selectAllOnFocus: parent.selectAll\n"
        "    onTextEdited: (text) => { parent.edits++; parent.value = text }\n"
        "    onEndEditing: parent.ends++ }\n"
        "  property bool selectAll: false\n"
        "  UIKitTextField { objectName: \"second\"; y: 40; width: 200; height: 30 } }");
    ASSERT_TRUE(screen_);
    window_.resize(300, 100);
    qobject_cast<QQuickItem*>(screen_.get())->setParentItem(window_.contentItem());
    window_.show();
    window_.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // The `input` property holds the inner item that takes the keys and has the cursor and
    // selection; the tests work on that item, not on the field around it.
    first_ = screen_->findChild<QQuickItem*>("first")->property("input").value<QQuickItem*>();
    second_ = screen_->findChild<QQuickItem*>("second")->property("input").value<QQuickItem*>();
    ASSERT_TRUE(first_ && second_);
  }
  // Takes the root item out of the window while both still exist. screen_ is null if SetUp stopped
  // before creating it.
  void TearDown() override {
    if (screen_) qobject_cast<QQuickItem*>(screen_.get())->setParentItem(nullptr);
  }

  QString value() const { return screen_->property("value").toString(); }
  int ends() const { return screen_->property("ends").toInt(); }
  int cursor() const { return first_->property("cursorPosition").toInt(); }

  void focusFirst() {
    first_->forceActiveFocus();
    QCoreApplication::processEvents();  // deferred select-all runs here
  }

  // Members are destroyed in reverse order, so the engine must be declared first to outlive the
  // objects it created.
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QObject> screen_;
  QQuickWindow window_;
  QQuickItem* first_ = nullptr;
  QQuickItem* second_ = nullptr;
};

// With the cursor after the 1 of "12", typing 5 gives "152" and cursor 2. The edit handler stores
// the text in `value`, and the binding hands it back to the field; that echo must not move the
// cursor to the end, or the 7 would give "1527" instead of "1572".
TEST_F(UIKitTextFieldTest, TypingUpdatesTheBindingAndTheEchoKeepsTheCursor) {
  focusFirst();
  first_->setProperty("cursorPosition", 1);
  QTest::keyClick(&window_, Qt::Key_5);
  EXPECT_EQ(value(), QStringLiteral("152"));
  EXPECT_EQ(cursor(), 2);
  QTest::keyClick(&window_, Qt::Key_7);
  EXPECT_EQ(value(), QStringLiteral("1572"));
  EXPECT_EQ(cursor(), 3);
  EXPECT_EQ(screen_->property("edits").toInt(), 2);

  // A change from elsewhere is written into the field, and reports no edit.
  screen_->setProperty("value", QStringLiteral("99"));
  // Also shows that typing has not broken the binding of the field's text to `value`.
  EXPECT_EQ(first_->property("text").toString(), QStringLiteral("99"));
  EXPECT_EQ(screen_->property("edits").toInt(), 2);
}

TEST_F(UIKitTextFieldTest, ReturnKeepsEditingAndFocusLossEndsItOnce) {
  focusFirst();
  QTest::keyClick(&window_, Qt::Key_Return);
  QTest::keyClick(&window_, Qt::Key_Enter);
  EXPECT_TRUE(first_->hasActiveFocus());
  EXPECT_EQ(ends(), 0);

  second_->forceActiveFocus();
  EXPECT_EQ(ends(), 1);
  // This key goes to the second field, which has no end handler, so the count stays at 1 unless
  // the first field reports its end again.
  QTest::keyClick(&window_, Qt::Key_Return);
  EXPECT_EQ(ends(), 1);
}

TEST_F(UIKitTextFieldTest, SelectAllOnFocusLetsTheFirstDigitReplaceTheNumber) {
  // Must be set before the field gets focus, because gaining focus is what triggers the selection.
  screen_->setProperty("selectAll", true);
  focusFirst();
  EXPECT_EQ(first_->property("selectedText").toString(), QStringLiteral("12"));
  // The selected "12" is replaced as a whole, giving "7"; without the selection the digit would be
  // inserted beside it.
  QTest::keyClick(&window_, Qt::Key_7);
  EXPECT_EQ(value(), QStringLiteral("7"));

  // Clearing the field gives the empty text.
  QTest::keyClick(&window_, Qt::Key_Backspace);
  EXPECT_EQ(value(), QString(""));
  // QString compares null and empty as equal, so the line above cannot tell them apart; this check
  // does.
  EXPECT_FALSE(value().isNull());
}

TEST_F(UIKitTextFieldTest, WithoutSelectAllFocusingSelectsNothing) {
  // focusFirst also runs the pending events, so a deferred selection would have happened by the
  // time of the check.
  focusFirst();
  EXPECT_EQ(first_->property("selectedText").toString(), QString());
}

TEST_F(UIKitTextFieldTest, AutofocusTakesFocusOnceAfterCreation) {
  auto field = testing::createQml(*engine_,
                                  "import Dz.Kit\nUIKitTextField { width: 100; height: 30; "
                                  "autofocus: true }");
  ASSERT_TRUE(field);
  auto* item = qobject_cast<QQuickItem*>(field.get());
  auto* input = field->property("input").value<QQuickItem*>();
  // The field was created outside any window and can receive active focus only from here on.
  item->setParentItem(window_.contentItem());
  EXPECT_FALSE(input->hasActiveFocus());  // not during creation
  QCoreApplication::processEvents();
  EXPECT_TRUE(input->hasActiveFocus());

  // Later updates with autofocus still true do not take focus back.
  first_->forceActiveFocus();
  // Changes another property to provoke an update while autofocus is still true; the focus must
  // stay with the first field.
  field->setProperty("text", QStringLiteral("x"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(input->hasActiveFocus());
  // Leaves the window before `field` is destroyed at the end of the scope.
  item->setParentItem(nullptr);
}

}  // namespace
}  // namespace dz::ui
