// A note longer than its field's three lines is never typed blind. In the real shell, in the new
// order's cart, in the cart of an order edited from the customer's hub and in a line's note, at
// 1180x820, 844x390 and 360x640, right to left (typed in Arabic) and left to right: the rep taps
// what shows of the field and types key by key through the window to six lines. After every
// word the line holding the cursor (the real text field's cursor rectangle, in the window) is
// drawn inside the part of the field that shows, inside the window; once the cursor is moved to
// the start of the note, that line is again. The cart keeps what was typed.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/carts.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/order/cart_pane_model.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::typed_note_in_sight {
namespace {

namespace fx = ui::testing;

// Which note the rep types into.
enum class Note { newOrder, editedOrder, line };

const char* noteName(Note note) {
  switch (note) {
    case Note::newOrder: return "new_order_note";
    case Note::editedOrder: return "edited_order_note";
    case Note::line: return "line_note";
  }
  return "";
}

using Case = std::tuple<Note, QSize, Qt::LayoutDirection>;

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(noteName(std::get<0>(info.param))) + "_" +
         probe::drawingName({std::get<1>(info.param), std::get<2>(info.param)});
}

class TypedNoteInSight : public ::testing::TestWithParam<Case> {
 protected:
  Note note() const { return std::get<0>(GetParam()); }
  QSize size() const { return std::get<1>(GetParam()); }
  Qt::LayoutDirection direction() const { return std::get<2>(GetParam()); }
  bool compact() const { return size().width() < 800; }
};

// The field's text edit, and whether the line holding its cursor is drawn inside what shows of
// the field (every clip around it, the field's own view included) and inside the window.
struct Cursor {
  QRectF line;
  QRectF shown;
  // The line whole from top to bottom; across, the cursor itself (at the end of a line it may
  // stand on the field's edge, a pixel past the text).
  bool inSight() const {
    return line.top() >= shown.top() - 0.5 && line.bottom() <= shown.bottom() + 0.5 &&
           line.center().x() >= shown.left() - 1.0 && line.center().x() <= shown.right() + 1.0;
  }
  std::string describe() const {
    return "the cursor's line at " + std::to_string(std::lround(line.top())) + ".." +
           std::to_string(std::lround(line.bottom())) + " (x " +
           std::to_string(std::lround(line.center().x())) + "), the field shows " +
           std::to_string(std::lround(shown.top())) + ".." +
           std::to_string(std::lround(shown.bottom())) + " (x " +
           std::to_string(std::lround(shown.left())) + ".." +
           std::to_string(std::lround(shown.right())) + ")";
  }
};

Cursor cursorOf(QQuickItem* input, QQuickWindow& window) {
  const QRectF at = input->property("cursorRectangle").toRectF();
  return {input->mapRectToScene(at),
          probe::shownArea(input, window).intersected(probe::windowArea(window))};
}

// Brings the item `find` gives into view by the wheel where too little of it shows, and taps
// the middle of what shows.
void tapShown(QQuickWindow& window, fx::ScreenFixture& fixture,
              const std::function<QQuickItem*()>& find) {
  QQuickItem* item = find();
  ASSERT_NE(item, nullptr);
  QRectF shown = probe::shownArea(item, window).intersected(probe::windowRect(item));
  if (shown.height() < 8.0) {
    std::string why;
    ASSERT_TRUE(probe::reachByWheel(window, fixture, find, &why)) << why;
    item = find();
    shown = probe::shownArea(item, window).intersected(probe::windowRect(item));
  }
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, shown.center().toPoint());
}

// The pane of the case's cart, standing whole in the window once it has come in.
QQuickItem* settledPane(QQuickWindow& window, fx::ScreenFixture& fixture, bool edit) {
  QQuickItem* pane = nullptr;
  settleWindowUntil(
      fixture, window,
      [&] {
        pane = probe::cartPaneOf(window, edit);
        return pane != nullptr &&
               probe::liesWithin(probe::windowArea(window), probe::windowRect(pane));
      },
      "the cart standing whole in the window, at rest");
  return pane;
}

TEST_P(TypedNoteInSight, AfterEveryWordAndAtTheStart) {
  const bool edit = note() == Note::editedOrder;
  const bool rightToLeft = direction() == Qt::RightToLeft;
  QObject* workspace = nullptr;
  const auto look = [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    if (edit && compact()) {
      ASSERT_NE(workspace, nullptr);
      QMetaObject::invokeMethod(workspace, "openCart");
    }
    QQuickItem* pane = settledPane(window, fixture, edit);
    ASSERT_NE(pane, nullptr) << "no cart shows";
    auto* model = pane->findChild<ui::CartPaneModel*>();
    ASSERT_NE(model, nullptr);

    QString fieldName = QStringLiteral("orderNoteField");
    QQuickItem* line = nullptr;
    if (note() == Note::line) {
      // The first line's note, opened by its note button.
      for (QQuickItem* item : probe::visibleItemsNamed(window, [](const QString& n) {
             return n.startsWith(QLatin1String("cartLine_"));
           })) {
        if (pane->isAncestorOf(item)) {
          line = item;
          break;
        }
      }
      ASSERT_NE(line, nullptr);
      const QString productId = line->objectName().mid(int(std::strlen("cartLine_")));
      tapShown(window, fixture, [&] {
        return probe::childNamed(pane, QStringLiteral("lineNoteButton_") + productId);
      });
      fieldName = QStringLiteral("lineNoteField");
      probe::settleUntil(
          fixture, [&] { return probe::childNamed(line, fieldName) != nullptr; },
          "the line's note field opened");
    }
    const auto field = [&] { return probe::childNamed(pane, fieldName); };
    ASSERT_NE(field(), nullptr) << fieldName.toStdString() << " does not show";
    auto* input = field()->property("input").value<QQuickItem*>();
    ASSERT_NE(input, nullptr);
    tapShown(window, fixture, field);
    probe::settleUntil(fixture, [&] { return input->hasActiveFocus(); }, "the note focused");
    ASSERT_TRUE(input->hasActiveFocus()) << "the note does not take the focus";
    // Typed at the end of what the note already holds.
    QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
    const QString before = input->property("text").toString();

    // Word after word, key by key, as the rep's keyboard delivers them, to six lines.
    const QStringList words =
        rightToLeft ? QStringList{QStringLiteral("التسليم"), QStringLiteral("من"),
                                  QStringLiteral("الباب"), QStringLiteral("الخلفي"),
                                  QStringLiteral("بعد"), QStringLiteral("الظهر")}
                    : QStringList{QStringLiteral("Deliver"), QStringLiteral("by"),
                                  QStringLiteral("the"), QStringLiteral("back"),
                                  QStringLiteral("door"), QStringLiteral("after"),
                                  QStringLiteral("noon")};
    QString typed;
    for (int word = 0; input->property("lineCount").toInt() < 6; ++word) {
      ASSERT_LT(word, 400) << "six lines never filled";
      const QString next = (word == 0 && before.isEmpty() ? QString() : QStringLiteral(" ")) +
                           words[word % words.size()];
      for (const QChar c : next) {
        QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      typed += next;
      probe::settleUntil(
          fixture, [&] { return cursorOf(input, window).inSight(); },
          "the cursor's line in sight after the word");
      const Cursor cursor = cursorOf(input, window);
      ASSERT_TRUE(cursor.inSight()) << "after " << word + 1 << " words, "
                                    << input->property("lineCount").toInt() << " lines: "
                                    << cursor.describe();
    }
    EXPECT_EQ(input->property("text").toString(), before + typed);
    // What the cart kept, as its line or its footer shows it.
    EXPECT_EQ(line != nullptr ? line->property("note").toString() : model->orderNote(),
              before + typed);

    // The cursor moved to the start of the note: its first line comes back into sight.
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    probe::settleUntil(
        fixture,
        [&] {
          return input->property("cursorPosition").toInt() == 0 &&
                 cursorOf(input, window).inSight();
        },
        "the cursor at the note's start, in sight");
    EXPECT_EQ(input->property("cursorPosition").toInt(), 0);
    EXPECT_TRUE(cursorOf(input, window).inSight()) << "at the start: " << cursorOf(input, window).describe();
    EXPECT_EQ(probe::scrollersIn(pane), 1) << "the cart scrolls more than one way";
  };
  if (edit) {
    probe::lookAtWithFixture(QStringLiteral("MainShellCustomerHub"), QStringLiteral("seeded"),
                             size(), direction(), look,
                             [&](fx::ScreenFixture& fixture, QObject* root) {
                               // The seed's customer with placed orders.
                               probe::editAnOrder(fixture, root, "cus-0003", &workspace);
                             });
  } else {
    probe::lookAtWithFixture(QStringLiteral("MainShellCart"), QStringLiteral("seeded"), size(),
                             direction(), look);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Carts, TypedNoteInSight,
    ::testing::Combine(::testing::Values(Note::newOrder, Note::editedOrder, Note::line),
                       ::testing::Values(probe::kWideWindow, QSize(844, 390), QSize(360, 640)),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    caseName);

}  // namespace
}  // namespace dz::screens::typed_note_in_sight
