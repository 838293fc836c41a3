// A saved note longer than its field's three lines is reachable without typing into it. In the
// real shell, in the new order's cart and in the cart of an order edited from the customer's
// hub, with an order note of 6 and of 40 lines and a line
// note of 6, at 1180x820, 844x390 and 390x844, right to left and left to right: at rest the
// field shows a mark, drawn inside it, that it holds more than it shows; notches of the wheel
// over the field, and then drags of the finger over it, bring every line of the note into
// sight while the cart stands still (a drag goes on into the cart only once the note's text is
// at its end) and the field never takes the focus (no caret placed); one notch more past the
// note's end scrolls the cart.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/carts.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/order/cart_pane_model.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::saved_note_reachable {
namespace {

namespace fx = ui::testing;

// The note the field holds, in which cart.
struct NoteCase {
  const char* name;
  bool edited;  // the cart of a placed order, else the new order's
  bool line;    // the first line's note, else the order's
  int lines;
};

const NoteCase kNotes[] = {
    {"new_order_note_6", false, false, 6},  {"new_order_note_40", false, false, 40},
    {"edited_order_note_6", true, false, 6}, {"edited_order_note_40", true, false, 40},
    {"new_order_line_note_6", false, true, 6}, {"edited_order_line_note_6", true, true, 6},
};

using Case = std::tuple<NoteCase, QSize, Qt::LayoutDirection>;

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(std::get<0>(info.param).name) + "_" +
         probe::drawingName({std::get<1>(info.param), std::get<2>(info.param)});
}

// Lines of the note, each a short one that never wraps: "سطر 1" ... or "Line 1" ...
QString noteOf(int lines, bool rightToLeft) {
  QStringList all;
  for (int i = 1; i <= lines; ++i) {
    all << (rightToLeft ? QStringLiteral("سطر ") : QStringLiteral("Line ")) + QString::number(i);
  }
  return all.join(QLatin1Char('\n'));
}

// The products the carts are filled with: a cart taller than its pane at every size, so that
// the cart has somewhere to scroll past the note.
constexpr int kCartLines = 14;

class SavedNoteReachable : public ::testing::TestWithParam<Case> {
 protected:
  const NoteCase& note() const { return std::get<0>(GetParam()); }
  QSize size() const { return std::get<1>(GetParam()); }
  Qt::LayoutDirection direction() const { return std::get<2>(GetParam()); }
  bool compact() const { return size().width() < 800; }
};

// What the rep sees of the note field: its text, its own view, and which of its lines are drawn
// whole inside what shows of the field in the window.
struct NoteView {
  QQuickWindow& window;
  QQuickItem* field;
  QQuickItem* input;
  QQuickItem* view;
  std::vector<int> lineStarts;  // the text position where each line begins

  double y() const { return view->property("contentY").toDouble(); }
  double bottom() const {
    return std::max(0.0, view->property("contentHeight").toDouble() - view->height());
  }
  std::vector<int> linesInSight() const {
    const QRectF shown =
        probe::shownArea(input, window).intersected(probe::windowArea(window));
    std::vector<int> in;
    for (std::size_t i = 0; i < lineStarts.size(); ++i) {
      QRectF at;
      QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                Q_ARG(int, lineStarts[i]));
      const QRectF line = input->mapRectToScene(at);
      if (line.top() >= shown.top() - 0.5 && line.bottom() <= shown.bottom() + 0.5) {
        in.push_back(static_cast<int>(i));
      }
    }
    return in;
  }
  std::string describe() const {
    std::string text = "the note at " + std::to_string(std::lround(y())) + " of " +
                       std::to_string(std::lround(bottom())) + ", lines in sight:";
    for (const int line : linesInSight()) text += " " + std::to_string(line + 1);
    return text;
  }
};

// Brings the field into view whole by notches of the wheel over the cart, away from the field
// (over the field the wheel is the note's).
void bringWhole(QQuickWindow& window, fx::ScreenFixture& fixture, QQuickItem* body,
                QQuickItem* field) {
  for (int notch = 0; notch < 60 && !probe::showsWhole(field, window); ++notch) {
    const QRectF rect = probe::windowRect(field);
    const QRectF area = probe::shownArea(field, window);
    const bool down = rect.bottom() > area.bottom() + 0.5;
    const QRectF list = probe::windowRect(body).intersected(probe::shownArea(body, window));
    QPointF at(list.center().x(), list.top() + 8);
    if (rect.contains(at)) at.setY(list.bottom() - 8);
    ASSERT_FALSE(rect.contains(at)) << "the cart shows nothing but the note";
    probe::wheelAt(window, at, down);
    probe::settleFlickable(window, fixture, body);
  }
  ASSERT_TRUE(probe::showsWhole(field, window)) << probe::describeItem(field);
}

TEST_P(SavedNoteReachable, TheWheelAndTheFingerBringEveryLineIntoSightWithoutACaret) {
  const bool rightToLeft = direction() == Qt::RightToLeft;
  const QString text = noteOf(note().lines, rightToLeft);
  QObject* workspace = nullptr;
  const auto look = [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    if (note().edited && compact()) {
      ASSERT_NE(workspace, nullptr);
      QMetaObject::invokeMethod(workspace, "openCart");
    }
    QQuickItem* pane = nullptr;
    ASSERT_TRUE(probe::settleUntil(
        fixture,
        [&] {
          pane = probe::cartPaneOf(window, note().edited);
          return pane != nullptr &&
                 probe::liesWithin(probe::windowArea(window), probe::windowRect(pane)) &&
                 probe::childNamed(pane, QStringLiteral("cartBody")) != nullptr;
        },
        "the cart pane inside the window with its scroller"));
    ASSERT_NE(pane, nullptr) << "no cart shows";
    auto* model = pane->findChild<ui::CartPaneModel*>();
    ASSERT_NE(model, nullptr);
    if (note().edited) {
      // The rep adds products to the edited order: a cart taller than its pane.
      probe::fillEditCart(fixture, *model, kCartLines, note().line ? QString() : text);
      if (::testing::Test::HasFatalFailure()) return;
    }
    QQuickItem* body = probe::childNamed(pane, QStringLiteral("cartBody"));
    ASSERT_NE(body, nullptr);

    // The cart is taller than its pane.
    ASSERT_TRUE(probe::settleUntil(
        fixture, [&] { return body->property("contentHeight").toDouble() > body->height() + 40; },
        "the cart taller than its pane"))
        << "the cart fits its pane: " << probe::describeItem(body);

    QString fieldName = QStringLiteral("orderNoteField");
    QQuickItem* row = nullptr;
    if (note().line) {
      // The first line's note, kept by the cart, then opened by its note button.
      QPoint noteButton;
      probe::noteTheFirstLine(window, fixture, pane, *model, text, &row, &noteButton);
      if (HasFatalFailure()) return;
      QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, noteButton);
      fieldName = QStringLiteral("lineNoteField");
      ASSERT_TRUE(probe::settleUntil(
          fixture, [&] { return probe::childNamed(row, fieldName) != nullptr; },
          "the line's note field open"));
    }
    QQuickItem* field = probe::childNamed(pane, fieldName);
    ASSERT_NE(field, nullptr) << fieldName.toStdString() << " does not show";
    auto* input = field->property("input").value<QQuickItem*>();
    QQuickItem* view = probe::childNamed(field, QStringLiteral("noteTextView"));
    QQuickItem* mark = field->findChild<QQuickItem*>(QStringLiteral("noteScrollMark"));
    ASSERT_TRUE(input != nullptr && view != nullptr && mark != nullptr);
    ASSERT_EQ(input->property("text").toString(), text);

    NoteView shown{window, field, input, view, {0}};
    for (int at = 0; (at = int(text.indexOf(QLatin1Char('\n'), at))) >= 0; ++at) {
      shown.lineStarts.push_back(at + 1);
    }
    ASSERT_EQ(static_cast<int>(shown.lineStarts.size()), note().lines);
    const auto noCaret = [&] {
      return !input->hasActiveFocus() && !input->property("cursorVisible").toBool();
    };

    // At rest: the field shows whole in the cart, shows only some of the lines, and says so.
    bringWhole(window, fixture, body, field);
    if (HasFatalFailure()) return;
    // The field opened for a line grows into place: the rep's input goes where it came to rest.
    ASSERT_TRUE(settleWindow(fixture, window, "the note field at rest in the cart"));
    ASSERT_TRUE(noCaret());
    ASSERT_LT(shown.linesInSight().size(), shown.lineStarts.size()) << shown.describe();
    ASSERT_TRUE(mark->isVisible()) << "nothing shows that the note holds more";
    EXPECT_GT(mark->opacity(), 0.3);
    EXPECT_GE(mark->width(), 2.0);
    EXPECT_GE(mark->height(), 8.0);
    EXPECT_TRUE(probe::liesWithin(probe::windowRect(field), probe::windowRect(mark)))
        << probe::describeItem(mark) << " outside " << probe::describeItem(field);
    EXPECT_TRUE(probe::showsWhole(mark, window));

    const auto cartY = [&] { return body->property("contentY").toDouble(); };
    const double cartTop = body->property("originY").toDouble();
    const double cartBottom =
        cartTop + std::max(0.0, body->property("contentHeight").toDouble() - body->height());
    const bool cartCanGoDown = cartY() < cartBottom - 0.5;
    ASSERT_TRUE(cartCanGoDown || cartY() > cartTop + 0.5) << "the cart has nowhere to scroll";
    // The wheel reads the note toward the end the cart can still scroll to.
    const bool wheelDown = cartCanGoDown;
    const auto middle = [&] { return probe::windowRect(field).center(); };

    // Drags of the finger over the note, a line and a half each, until it stops at its end
    // (finger down: toward its start); the lines seen on the way.
    const auto dragThrough = [&](bool towardStart, std::set<int>& seen) {
      const double lineHeight = field->property("lineHeight").toDouble();
      for (const int line : shown.linesInSight()) seen.insert(line);
      for (int drag = 0; drag < 200; ++drag) {
        const double before = shown.y();
        const double cartBefore = cartY();
        probe::dragAt(window, fixture, probe::windowRect(field).center(),
                      (towardStart ? 1.0 : -1.0) * 1.5 * lineHeight);
        probe::settleFlickable(window, fixture, body);
        ASSERT_TRUE(noCaret()) << "a drag placed the caret";
        for (const int line : shown.linesInSight()) seen.insert(line);
        // The cart takes only what the text could not, once the text is at its end.
        const double noteMoved = std::abs(shown.y() - before);
        const bool atEnd = std::abs(shown.y() - (towardStart ? 0.0 : shown.bottom())) < 0.5;
        const double rest = atEnd ? std::max(0.0, 1.5 * lineHeight - noteMoved) : 0.0;
        ASSERT_LE(std::abs(cartY() - cartBefore), rest + 1.0)
            << "a drag over the note moved the cart past what the note could take";
        if (atEnd) return;
      }
      FAIL() << "the note never came to its end: " << shown.describe();
    };

    // The note at the end the wheel starts from.
    std::set<int> dragged;
    dragThrough(wheelDown, dragged);
    if (HasFatalFailure()) return;

    // Notches of the wheel over the note read it to its other end; the cart stands still.
    std::set<int> wheeled;
    for (const int line : shown.linesInSight()) wheeled.insert(line);
    bool passedOn = false;
    for (int notch = 0; notch < 200 && !passedOn; ++notch) {
      const double before = shown.y();
      const double cartBefore = cartY();
      probe::wheelAt(window, middle(), wheelDown);
      probe::settleFlickable(window, fixture, body);
      ASSERT_TRUE(noCaret()) << "the wheel placed the caret";
      for (const int line : shown.linesInSight()) wheeled.insert(line);
      if (std::abs(shown.y() - before) >= 0.5) {
        ASSERT_NEAR(cartY(), cartBefore, 0.5) << "the wheel moved the cart, not the note";
        continue;
      }
      // Past the note's end, the notch is the cart's.
      EXPECT_NEAR(shown.y(), wheelDown ? shown.bottom() : 0.0, 0.5);
      EXPECT_GT(std::abs(cartY() - cartBefore), 0.5)
          << "past the note's end the wheel does not move the cart";
      passedOn = true;
    }
    EXPECT_TRUE(passedOn) << shown.describe();
    EXPECT_EQ(wheeled.size(), shown.lineStarts.size())
        << "the wheel left lines out of sight; " << shown.describe();

    // The finger reads it back to where the wheel started.
    bringWhole(window, fixture, body, field);
    if (HasFatalFailure()) return;
    dragThrough(wheelDown, dragged);
    if (HasFatalFailure()) return;
    EXPECT_EQ(dragged.size(), shown.lineStarts.size())
        << "the finger left lines out of sight; " << shown.describe();
    EXPECT_TRUE(noCaret());
    // The note is as saved.
    EXPECT_EQ(input->property("text").toString(), text);
    EXPECT_EQ(row != nullptr ? row->property("note").toString() : model->orderNote(), text);
  };

  probe::lookAtCartWithNote(note().edited, kCartLines,
                            note().line ? std::string() : text.toStdString(), size(), direction(),
                            look, &workspace);
}

INSTANTIATE_TEST_SUITE_P(
    Carts, SavedNoteReachable,
    ::testing::Combine(::testing::ValuesIn(kNotes),
                       ::testing::Values(probe::kWideWindow, QSize(844, 390), probe::kCompactWindow),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    caseName);

}  // namespace
}  // namespace dz::screens::saved_note_reachable
