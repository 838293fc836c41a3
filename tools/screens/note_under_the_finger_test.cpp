// A finger on a note is never trapped in it. In the real shell, a cart of fourteen lines with a
// note of six lines (the new order's note, the note of an order edited from the customer's hub,
// and a line's note), at 1180x820, 844x390 and 390x844, right to left and left to right, with
// the touch screen's own events:
//   - drags of the finger over the field, unfocused and then focused, bring every line of the
//     note into sight and never place the caret, move the cursor or select; the cart stands
//     still while the text moves, and takes, in the same drag, what the text could not (and
//     stops where a finger that rests before it lifts leaves it);
//   - a tap right after a drag (within the double-tap time of the drag's touch) gives the field
//     the focus with the cursor where it landed, and once focused moves the cursor there;
//   - drags on the note wherever enough of it shows (on the cart elsewhere) scroll the cart to
//     its top and to its end: those on the note read its text and go on into the cart in the
//     same drag, none is lost in the note, and every row of the cart shows whole on the way
//     (every row that fits the cart's view);
//   - the mouse dragged over the focused field selects text, as on a desktop.
// The cart keeps one scroller. And at 1180x820 and 390x844, with the new order's note and a
// line's: a flick of the finger that starts on the note, its text at its end the way the finger
// goes, flings the cart on as far as the same flick started beside the note, within a third.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStyleHints>
#include <QTest>
#include <QTouchEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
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
namespace dz::screens::note_under_the_finger {
namespace {

namespace fx = ui::testing;

// The note the field holds, in which cart.
struct NoteCase {
  const char* name;
  bool edited;  // the cart of a placed order, else the new order's
  bool line;    // the first line's note, else the order's
};

const NoteCase kNotes[] = {
    {"new_order_note", false, false},
    {"edited_order_note", true, false},
    {"line_note", false, true},
};

constexpr int kNoteLines = 6;
constexpr int kCartLines = 14;

using Case = std::tuple<NoteCase, QSize, Qt::LayoutDirection>;

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(std::get<0>(info.param).name) + "_" +
         probe::drawingName({std::get<1>(info.param), std::get<2>(info.param)});
}

QString noteOf(bool rightToLeft) {
  QStringList all;
  for (int i = 1; i <= kNoteLines; ++i) {
    all << (rightToLeft ? QStringLiteral("سطر ") : QStringLiteral("Line ")) + QString::number(i);
  }
  return all.join(QLatin1Char('\n'));
}

QPointingDevice* touchScreen() {
  static QPointingDevice* const screen = QTest::createTouchDevice();
  return screen;
}

// How a drag of the finger ends.
enum class Lift {
  atOnce,   // the finger lifts as it stops (a list may fling on)
  still,    // the finger rests before it lifts: the content stops where the finger left it
};

// A drag of the finger from `at` by `dy` in ten steps; `pumped`: the window's work runs between
// the steps, as a rep's slow drag gives it time, else the steps follow each other at once.
void fingerDrag(QQuickWindow& window, fx::ScreenFixture& fixture, QPoint at, int dy,
                bool pumped = true, Lift lift = Lift::atOnce) {
  QTest::touchEvent(&window, touchScreen()).press(0, at, &window);
  for (int step = 1; step <= 10; ++step) {
    QTest::touchEvent(&window, touchScreen()).move(0, at + QPoint(0, dy * step / 10), &window);
    if (pumped) {
      QCoreApplication::processEvents();
      fixture.pump();
    }
  }
  if (lift == Lift::still) {
    // The rest, on the platform's clock that stamps the touch points.
    QTest::qSleep(150);
  }
  QTest::touchEvent(&window, touchScreen()).release(0, at + QPoint(0, dy), &window);
  QCoreApplication::processEvents();
}

// The times the window receives the finger's touches at (the press, each move, the lift), on the
// platform's clock that stamps them, while it lives.
class TouchTimes : public QObject {
 public:
  explicit TouchTimes(QQuickWindow& window) : window_(window) { window_.installEventFilter(this); }
  ~TouchTimes() override { window_.removeEventFilter(this); }
  TouchTimes(const TouchTimes&) = delete;
  TouchTimes& operator=(const TouchTimes&) = delete;

  std::vector<quint64> times;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd) {
      times.push_back(static_cast<QTouchEvent*>(event)->timestamp());
    }
    return false;
  }

 private:
  QQuickWindow& window_;
};

// A flick of the finger from `at`, down the window (`down`) or up it, by flickTravel(): kFlickSteps
// moves kFlickStepMs apart, the first just past the platform's drag threshold (where a list's own
// drag starts to follow the finger) and the others kFlickStepPx each, lifted right after the last
// (or, `lift` still, after a rest). Between the moves the window runs its
// work and draws its frames (a window holds a finger's moves until its next frame). The platform
// stamps each touch with the time it is sent and reads the finger's speed from those stamps; on
// a loaded machine the thread that sends them may be held up, and the flick is then not the one
// meant. Returns whether it was: lifted at once, every move stamped within kFlickSlackMs of its
// time after the one before and the lift right after the last; lifted still, a rest of more
// than a tenth of a second before the lift. `times` says when they were.
constexpr int kFlickSteps = 4;
constexpr int kFlickStepMs = 20;
constexpr int kFlickStepPx = 30;
constexpr int kFlickSlackMs = 4;
constexpr int kFlickAttempts = 10;
int flickTravel() {
  return QGuiApplication::styleHints()->startDragDistance() + 2 + (kFlickSteps - 1) * kFlickStepPx;
}
bool fingerFlick(QQuickWindow& window, QPoint at, bool down, Lift lift, std::string& times) {
  const int sign = down ? 1 : -1;
  const int first = flickTravel() - (kFlickSteps - 1) * kFlickStepPx;
  QElapsedTimer clock;
  // The window's work until a few milliseconds before `ms`, then a wait on the clock itself: a
  // sleeping thread may wake late.
  const auto runUntil = [&](qint64 ms) {
    while (clock.elapsed() < ms - 4) {
      QCoreApplication::processEvents();
      if (clock.elapsed() < ms - 4) QTest::qSleep(1);
    }
    while (clock.elapsed() < ms) {
    }
  };
  TouchTimes touches(window);
  clock.start();
  QTest::touchEvent(&window, touchScreen(), false).press(0, at, &window).commit(false);
  for (int step = 1; step <= kFlickSteps; ++step) {
    runUntil(step * kFlickStepMs);
    QTest::touchEvent(&window, touchScreen(), false)
        .move(0, at + QPoint(0, sign * (first + (step - 1) * kFlickStepPx)), &window)
        .commit(false);
  }
  if (lift == Lift::still) runUntil(kFlickSteps * kFlickStepMs + 150);
  QTest::touchEvent(&window, touchScreen(), false)
      .release(0, at + QPoint(0, sign * flickTravel()), &window)
      .commit(false);
  QCoreApplication::processEvents();

  const std::vector<quint64>& t = touches.times;
  times.clear();
  for (const quint64 stamp : t) times += " " + std::to_string(stamp - t.front());
  if (t.size() != kFlickSteps + 2) return false;
  if (lift == Lift::still) return t.back() - t[kFlickSteps] >= 120;
  for (std::size_t i = 1; i <= kFlickSteps; ++i) {
    if (std::abs(static_cast<int>(t[i] - t[i - 1]) - kFlickStepMs) > kFlickSlackMs) return false;
  }
  return t.back() - t[kFlickSteps] <= 5;
}

void fingerTap(QQuickWindow& window, QPoint at) {
  QTest::touchEvent(&window, touchScreen()).press(0, at, &window);
  QTest::touchEvent(&window, touchScreen()).release(0, at, &window);
  QCoreApplication::processEvents();
}

class NoteUnderTheFinger : public ::testing::TestWithParam<Case> {
 protected:
  const NoteCase& note() const { return std::get<0>(GetParam()); }
  QSize size() const { return std::get<1>(GetParam()); }
  Qt::LayoutDirection direction() const { return std::get<2>(GetParam()); }
  bool compact() const { return size().width() < 800; }
};

// The field, its text and its view, and the cart's scroller around them, as the rep sees them.
struct Scene {
  QQuickWindow& window;
  fx::ScreenFixture& fixture;
  QQuickItem* pane;
  QQuickItem* body;
  QQuickItem* field;
  QQuickItem* input;
  QQuickItem* view;
  std::vector<int> lineStarts;

  double noteY() const { return view->property("contentY").toDouble(); }
  double noteEnd() const {
    return std::max(0.0, view->property("contentHeight").toDouble() - view->height());
  }
  double cartY() const { return body->property("contentY").toDouble(); }
  double cartTop() const { return body->property("originY").toDouble(); }
  double cartEnd() const {
    return cartTop() +
           std::max(0.0, body->property("contentHeight").toDouble() - body->height());
  }
  // What of the field shows in the window (every clip around it).
  QRectF fieldShown() const {
    return probe::windowRect(field).intersected(probe::shownArea(field, window));
  }
  std::vector<int> linesInSight() const {
    const QRectF shown = probe::shownArea(input, window).intersected(probe::windowArea(window));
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
  int cursor() const { return input->property("cursorPosition").toInt(); }
  QString selected() const { return input->property("selectedText").toString(); }
  std::string describe() const {
    std::string text = "the note at " + std::to_string(std::lround(noteY())) + " of " +
                       std::to_string(std::lround(noteEnd())) + ", the cart at " +
                       std::to_string(std::lround(cartY())) + " of " +
                       std::to_string(std::lround(cartTop())) + ".." +
                       std::to_string(std::lround(cartEnd())) + ", lines in sight:";
    for (const int line : linesInSight()) text += " " + std::to_string(line + 1);
    return text;
  }
};

// Brings the field into view whole by notches of the wheel over the cart, away from the field.
void bringWhole(Scene& s) {
  for (int notch = 0; notch < 60 && !probe::showsWhole(s.field, s.window); ++notch) {
    const QRectF rect = probe::windowRect(s.field);
    const QRectF area = probe::shownArea(s.field, s.window);
    const bool down = rect.bottom() > area.bottom() + 0.5;
    const QRectF list = probe::windowRect(s.body).intersected(probe::shownArea(s.body, s.window));
    QPointF at(list.center().x(), list.top() + 8);
    if (rect.contains(at)) at.setY(list.bottom() - 8);
    ASSERT_FALSE(rect.contains(at)) << "the cart shows nothing but the note";
    probe::wheelAt(s.window, at, down);
    probe::settleFlickable(s.window, s.fixture, s.body);
  }
  ASSERT_TRUE(probe::showsWhole(s.field, s.window)) << probe::describeItem(s.field);
}

// Drags of the finger over the middle of the note, a line and a half each, toward its start
// (finger down) or its end, until its text is at that end and a drag has gone on into the cart
// (where the cart can move that way); the lines seen on the way. The finger rests before it
// lifts: every drag moves the text first, and the cart by exactly what the text could not take
// (it stops where the finger lifts), never the cursor or a selection.
void dragThrough(Scene& s, bool towardStart, std::set<int>& seen) {
  const double lineHeight = s.field->property("lineHeight").toDouble();
  const int dy = static_cast<int>(std::lround((towardStart ? 1.0 : -1.0) * 1.5 * lineHeight));
  const bool focused = s.input->hasActiveFocus();
  const int cursor = s.cursor();
  for (const int line : s.linesInSight()) seen.insert(line);
  for (int drag = 0; drag < 40; ++drag) {
    if (!probe::showsWhole(s.field, s.window)) {
      bringWhole(s);
      if (::testing::Test::HasFatalFailure()) return;
    }
    const double noteBefore = s.noteY();
    const double cartBefore = s.cartY();
    fingerDrag(s.window, s.fixture, s.fieldShown().center().toPoint(), dy, true, Lift::still);
    probe::settleFlickable(s.window, s.fixture, s.body);
    for (const int line : s.linesInSight()) seen.insert(line);
    ASSERT_EQ(s.input->hasActiveFocus(), focused) << "a drag changed the note's focus";
    if (!focused) {
      ASSERT_FALSE(s.input->property("cursorVisible").toBool()) << "a drag placed the caret";
    }
    ASSERT_EQ(s.cursor(), cursor) << "a drag moved the cursor";
    ASSERT_TRUE(s.selected().isEmpty()) << "a drag selected " << s.selected().toStdString();
    // The content follows the finger up (a negative dy) toward the end of the text.
    const double noteMoved = s.noteY() - noteBefore;
    const double cartMoved = s.cartY() - cartBefore;
    const double rest = -dy - noteMoved;
    const double cartRoom = dy < 0 ? s.cartEnd() - cartBefore : s.cartTop() - cartBefore;
    const double cartShare = dy < 0 ? std::min(rest, cartRoom) : std::max(rest, cartRoom);
    ASSERT_NEAR(cartMoved, std::abs(rest) < 1.0 ? 0.0 : cartShare, 1.0)
        << "drag " << drag + 1 << " by " << dy << ": the note moved " << noteMoved
        << ", the cart " << cartMoved << "; " << s.describe();
    const bool atEnd = std::abs(s.noteY() - (towardStart ? 0.0 : s.noteEnd())) < 0.5;
    if (atEnd && (std::abs(cartMoved) > 0.5 || std::abs(cartRoom) < 0.5)) return;
  }
  FAIL() << "the note never came to its end and on into the cart: " << s.describe();
}

// In the shell's cart of `note` (fourteen lines; the first line's note field open for a line
// note), holding the six-line `text`, the note's field shown whole and unfocused, showing only
// some of its lines: `use` gets the scene, the pane's model and the first line's row (for a line
// note, else null).
using UseScene = std::function<void(Scene&, ui::CartPaneModel&, QQuickItem* row)>;
void withNoteInCart(const NoteCase& note, QSize size, Qt::LayoutDirection direction,
                    const QString& text, const UseScene& use) {
  const bool compact = size.width() < 800;
  QObject* workspace = nullptr;
  const auto look = [&](QQuickWindow& window, fx::ScreenFixture& fixture) {
    if (note.edited && compact) {
      ASSERT_NE(workspace, nullptr);
      QMetaObject::invokeMethod(workspace, "openCart");
    }
    QQuickItem* pane = nullptr;
    ASSERT_TRUE(probe::settleUntil(
        fixture,
        [&] {
          pane = probe::cartPaneOf(window, note.edited);
          return pane != nullptr &&
                 probe::liesWithin(probe::windowArea(window), probe::windowRect(pane)) &&
                 probe::childNamed(pane, QStringLiteral("cartBody")) != nullptr;
        },
        "the cart pane inside the window with its scroller"));
    auto* model = pane->findChild<ui::CartPaneModel*>();
    ASSERT_NE(model, nullptr);
    if (note.edited) {
      // The rep adds products to the edited order: a cart taller than its pane.
      probe::fillEditCart(fixture, *model, kCartLines, note.line ? QString() : text);
      if (::testing::Test::HasFatalFailure()) return;
    }
    QQuickItem* body = probe::childNamed(pane, QStringLiteral("cartBody"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(probe::settleUntil(
        fixture, [&] { return body->property("contentHeight").toDouble() > body->height() + 40; },
        "the cart taller than its pane"));

    QString fieldName = QStringLiteral("orderNoteField");
    QQuickItem* row = nullptr;
    if (note.line) {
      QPoint noteButton;
      probe::noteTheFirstLine(window, fixture, pane, *model, text, &row, &noteButton);
      if (::testing::Test::HasFatalFailure()) return;
      fingerTap(window, noteButton);
      fieldName = QStringLiteral("lineNoteField");
      ASSERT_TRUE(probe::settleUntil(
          fixture, [&] { return probe::childNamed(row, fieldName) != nullptr; },
          "the line's note field open"));
    }
    QQuickItem* field = probe::childNamed(pane, fieldName);
    ASSERT_NE(field, nullptr) << fieldName.toStdString() << " does not show";
    auto* input = field->property("input").value<QQuickItem*>();
    QQuickItem* view = probe::childNamed(field, QStringLiteral("noteTextView"));
    ASSERT_TRUE(input != nullptr && view != nullptr);
    ASSERT_EQ(input->property("text").toString(), text);

    Scene s{window, fixture, pane, body, field, input, view, {0}};
    for (int at = 0; (at = int(text.indexOf(QLatin1Char('\n'), at))) >= 0; ++at) {
      s.lineStarts.push_back(at + 1);
    }
    bringWhole(s);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(settleWindow(fixture, window, "the note field at rest in the cart"));
    ASSERT_FALSE(input->hasActiveFocus());
    ASSERT_LT(s.linesInSight().size(), s.lineStarts.size()) << s.describe();
    use(s, *model, row);
  };

  probe::lookAtCartWithNote(note.edited, kCartLines,
                            note.line ? std::string() : text.toStdString(), size, direction,
                            look, &workspace);
}

TEST_P(NoteUnderTheFinger, DragsReadTheNoteAndMoveTheCartAndATapFocusesIt) {
  const QString text = noteOf(direction() == Qt::RightToLeft);
  withNoteInCart(note(), size(), direction(), text, [&](Scene& s, ui::CartPaneModel& paneModel,
                                                        QQuickItem* row) {
    QQuickWindow& window = s.window;
    fx::ScreenFixture& fixture = s.fixture;
    QQuickItem* const pane = s.pane;
    QQuickItem* const body = s.body;
    QQuickItem* const field = s.field;
    QQuickItem* const input = s.input;
    ui::CartPaneModel* const model = &paneModel;
    // The drags read the note toward the end the cart can still scroll to, so that the drag
    // past the note's end has somewhere to go.
    const bool towardEnd = s.cartY() < s.cartEnd() - 0.5;

    // Unfocused: the finger reads the note to one end and back.
    {
      std::set<int> seen;
      dragThrough(s, !towardEnd, seen);
      if (HasFatalFailure()) return;
      dragThrough(s, towardEnd, seen);
      if (HasFatalFailure()) return;
      EXPECT_EQ(seen.size(), s.lineStarts.size())
          << "unfocused, the finger left lines out of sight; " << s.describe();
      EXPECT_FALSE(input->hasActiveFocus());
    }

    // A quick drag, and a tap at once on a line that shows: the field takes the focus with the
    // cursor on the tapped line. The finger rests before it lifts, so that a drag that reaches
    // the cart leaves it where the tap is aimed, not flung on under it.
    bringWhole(s);
    if (HasFatalFailure()) return;
    const auto tapRightAfterADrag = [&](int line) {
      const double lineHeight = field->property("lineHeight").toDouble();
      fingerDrag(window, fixture, s.fieldShown().center().toPoint(),
                 static_cast<int>(std::lround(lineHeight)), false, Lift::still);
      const std::vector<int> inSight = s.linesInSight();
      ASSERT_FALSE(inSight.empty()) << s.describe();
      const int target = std::find(inSight.begin(), inSight.end(), line) != inSight.end()
                             ? line
                             : inSight.front();
      QRectF at;
      QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                Q_ARG(int, s.lineStarts[static_cast<std::size_t>(target)]));
      // Past the line's first letters, on its text.
      const QPointF inEdit(input->width() / 2.0, at.center().y());
      int expected = 0;
      QMetaObject::invokeMethod(input, "positionAt", Q_RETURN_ARG(int, expected),
                                Q_ARG(qreal, inEdit.x()), Q_ARG(qreal, inEdit.y()));
      fingerTap(window, input->mapToScene(inEdit).toPoint());
      ASSERT_TRUE(probe::settleUntil(
          fixture, [&] { return input->hasActiveFocus(); },
          "the note focused by the tap right after a drag"));
      EXPECT_EQ(s.cursor(), expected) << "the cursor is not where the finger landed, line "
                                      << target + 1 << "; " << s.describe();
      EXPECT_TRUE(s.selected().isEmpty());
      ASSERT_TRUE(settleWindow(fixture, window, "the focused note at rest"));
    };
    tapRightAfterADrag(0);
    if (HasFatalFailure()) return;

    // Focused: the finger reads the note to both ends without moving the cursor.
    {
      std::set<int> seen;
      dragThrough(s, towardEnd, seen);
      if (HasFatalFailure()) return;
      dragThrough(s, !towardEnd, seen);
      if (HasFatalFailure()) return;
      EXPECT_EQ(seen.size(), s.lineStarts.size())
          << "focused, the finger left lines out of sight; " << s.describe();
      EXPECT_TRUE(input->hasActiveFocus());
    }
    // A tap right after a drag moves the focused field's cursor to where it landed.
    bringWhole(s);
    if (HasFatalFailure()) return;
    tapRightAfterADrag(kNoteLines - 1);
    if (HasFatalFailure()) return;

    // The mouse dragged along a line of the focused field selects, as on a desktop.
    {
      const std::vector<int> inSight = s.linesInSight();
      ASSERT_FALSE(inSight.empty());
      QRectF at;
      QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                Q_ARG(int, s.lineStarts[static_cast<std::size_t>(inSight.front())]));
      const QPoint from = input->mapToScene(QPointF(2, at.center().y())).toPoint();
      const QPoint to = input->mapToScene(QPointF(input->width() - 2, at.center().y())).toPoint();
      QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
      for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(&window, from + (to - from) * step / 10, 16);
        QCoreApplication::processEvents();
      }
      QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, to, 16);
      QCoreApplication::processEvents();
      EXPECT_FALSE(s.selected().isEmpty()) << "the mouse dragged over the focused note selects nothing";
      EXPECT_TRUE(input->hasActiveFocus());
      // Unselected again: the rows' walk below reads the cart, not a selection.
      QMetaObject::invokeMethod(input, "deselect");
    }

    // The rep scrolls the whole cart with the thumb: each drag a quarter of the cart's view, on
    // the note wherever enough of it shows, elsewhere in the middle of the view otherwise; to
    // the cart's nearer end, then to the other. A drag on the note reads its text and goes on into the
    // cart, so no drag is lost in it, and every row of the cart shows whole at one of the rests.
    {
      bringWhole(s);
      if (HasFatalFailure()) return;
      std::vector<QQuickItem*> rows;
      for (QQuickItem* item : probe::visibleItemsNamed(window, [](const QString& n) {
             return n.startsWith(QLatin1String("cartLine_"));
           })) {
        if (pane->isAncestorOf(item)) rows.push_back(item);
      }
      ASSERT_GE(static_cast<int>(rows.size()), kCartLines);
      const QRectF cartView = probe::windowRect(body).intersected(probe::shownArea(body, window));
      // A quarter of the view: the cart's tallest row comes to rest whole between two drags.
      const int step = static_cast<int>(std::lround(cartView.height() / 4.0));
      std::set<QString> whole;
      const auto readRows = [&] {
        for (QQuickItem* item : rows) {
          if (probe::showsWhole(item, window)) whole.insert(item->objectName());
        }
      };
      readRows();
      // What each drag of the walk did, for a row that never shows whole.
      std::string walk;
      int onNote = 0;
      int onNoteIntoCart = 0;
      // The nearer end first, then the other: every row passes once.
      const bool topFirst = s.cartY() - s.cartTop() < s.cartEnd() - s.cartY();
      for (const bool towardTop : {topFirst, !topFirst}) {
        for (int drag = 0;; ++drag) {
          ASSERT_LT(drag, 200) << "the cart never came to its end; " << s.describe();
          if (towardTop ? s.cartY() <= s.cartTop() + 0.5 : s.cartY() >= s.cartEnd() - 0.5) break;
          const QRectF shown = s.fieldShown();
          const bool startsOnNote = shown.height() >= 24.0;
          // On the note, at the edge of what shows that leads the drag, so that the note stays
          // under the thumb while the text moves.
          const QPoint from =
              startsOnNote ? QPoint(static_cast<int>(shown.center().x()),
                                    static_cast<int>(towardTop ? shown.top() + 12
                                                               : shown.bottom() - 12))
                           : cartView.center().toPoint();
          const double cartBefore = s.cartY();
          const double noteBefore = s.noteY();
          if (startsOnNote) {
            fingerDrag(window, fixture, from, towardTop ? step : -step, true, Lift::still);
          } else {
            // Elsewhere the rep moves the cart as the suite's other tests do.
            probe::dragAt(window, fixture, QPointF(from), towardTop ? step : -step);
          }
          // Where the finger left the cart, and whether it flings on from there.
          const double cartReleased = s.cartY();
          const bool flung = body->property("flicking").toBool();
          probe::settleFlickable(window, fixture, body);
          readRows();
          walk += "\n  drag " + std::to_string(drag + 1) +
                  (startsOnNote ? " on the note" : " on the cart") + " by " +
                  std::to_string(towardTop ? step : -step) + ": the cart " +
                  std::to_string(std::lround(cartBefore)) + " to " +
                  std::to_string(std::lround(cartReleased)) +
                  (flung ? ", flung on to " : ", at rest at ") +
                  std::to_string(std::lround(s.cartY())) + "; the note " +
                  std::to_string(std::lround(noteBefore)) + " to " +
                  std::to_string(std::lround(s.noteY()));
          const bool cartMoved = std::abs(s.cartY() - cartBefore) > 0.5;
          ASSERT_TRUE(cartMoved || std::abs(s.noteY() - noteBefore) > 0.5)
              << "drag " << drag + 1 << (startsOnNote ? " on the note" : " on the cart")
              << " moved nothing; " << s.describe() << walk;
          if (startsOnNote) {
            ++onNote;
            if (cartMoved) ++onNoteIntoCart;
          }
        }
      }
      EXPECT_GT(onNoteIntoCart, 0) << onNote << " drags on the note, none moved the cart";
      for (QQuickItem* item : rows) {
        // A row taller than the view (the line whose note is open, on a phone held sideways)
        // never shows whole anywhere.
        if (item->height() > cartView.height()) continue;
        const QRectF inCart = item->mapRectToItem(body->property("contentItem").value<QQuickItem*>(),
                                                  QRectF(0, 0, item->width(), item->height()));
        EXPECT_EQ(whole.count(item->objectName()), 1u)
            << item->objectName().toStdString() << " (" << std::lround(inCart.top()) << ".."
            << std::lround(inCart.bottom()) << " in a view of " << std::lround(cartView.height())
            << ") never showed whole; " << s.describe() << walk;
      }
      EXPECT_EQ(probe::scrollersIn(pane), 1) << "the cart scrolls more than one way";
    }
    // The note is as saved.
    EXPECT_EQ(input->property("text").toString(), text);
    EXPECT_EQ(row != nullptr ? row->property("note").toString() : model->orderNote(), text);
  });
}

// A flick of the thumb that starts on the note, its text at its end the way the thumb goes,
// flings the cart on as the same flick started beside the note does; the same thumb resting
// before it lifts leaves the cart where it lifted. The note at the cart's end (the order's) and
// at its top (the first line's), on a tablet and a phone.
class NoteUnderTheFingerFlick : public NoteUnderTheFinger {};

TEST_P(NoteUnderTheFingerFlick, AFlickOnTheNoteFlingsTheCartAsOneBesideIt) {
  const QString text = noteOf(direction() == Qt::RightToLeft);
  withNoteInCart(note(), size(), direction(), text, [&](Scene& s, ui::CartPaneModel&,
                                                        QQuickItem*) {
    // The thumb goes the way the cart has more room: toward its top (the finger down) from a
    // note near its end.
    const bool towardTop = s.cartY() - s.cartTop() > s.cartEnd() - s.cartY();
    const int dy = (towardTop ? 1 : -1) * flickTravel();
    // The text at its end that way, read there by slow drags that go on into the cart.
    std::set<int> seen;
    dragThrough(s, towardTop, seen);
    if (HasFatalFailure()) return;
    const double textAt = s.noteY();
    ASSERT_NEAR(textAt, towardTop ? 0.0 : s.noteEnd(), 0.5) << s.describe();
    const int cursor = s.cursor();

    // Beside the note: on the cart, level with the note, on the side with more room.
    const auto besideTheNote = [&] {
      const QRectF field = probe::windowRect(s.field);
      const QRectF cart = probe::windowRect(s.body).intersected(probe::shownArea(s.body, s.window));
      const double before = field.left() - cart.left();
      const double after = cart.right() - field.right();
      const double x = before > after ? field.left() - std::min(24.0, before / 2.0)
                                      : field.right() + std::min(24.0, after / 2.0);
      return QPointF(x, towardTop ? field.top() + 12 : field.bottom() - 12).toPoint();
    };
    // On the note, at the edge that leads the flick, so that the note stays under the thumb.
    const auto onTheNote = [&] {
      const QRectF field = probe::windowRect(s.field);
      return QPointF(field.center().x(), towardTop ? field.top() + 12 : field.bottom() - 12)
          .toPoint();
    };
    // How far one flick from `from` (taken where the note shows whole) took the cart, come to
    // rest. A flick the loaded machine held up is flicked again.
    std::string flicks;
    const auto flickFrom = [&](const std::function<QPoint()>& from, Lift lift, const char* what) {
      double moved = 0;
      for (int attempt = 1; attempt <= kFlickAttempts; ++attempt) {
        bringWhole(s);
        if (HasFatalFailure()) return 0.0;
        const QPoint at = from();
        const double before = s.cartY();
        const double room = towardTop ? before - s.cartTop() : s.cartEnd() - before;
        EXPECT_TRUE(probe::windowArea(s.window).contains(at + QPoint(0, dy)))
            << what << ": the flick leaves the window";
        std::string times;
        const bool even = fingerFlick(s.window, at, towardTop, lift, times);
        probe::settleFlickable(s.window, s.fixture, s.body);
        moved = std::abs(s.cartY() - before);
        flicks += std::string("\n  ") + what + ": the cart " + std::to_string(std::lround(before)) +
                  " to " + std::to_string(std::lround(s.cartY())) + " (room " +
                  std::to_string(std::lround(room)) + "), touches at" + times +
                  (even ? "" : " (held up)");
        EXPECT_NEAR(s.noteY(), textAt, 0.5) << what << " moved the note's text";
        EXPECT_FALSE(s.input->hasActiveFocus()) << what << " focused the note";
        EXPECT_FALSE(s.input->property("cursorVisible").toBool()) << what << " placed the caret";
        EXPECT_EQ(s.cursor(), cursor) << what << " moved the cursor";
        if (!even) continue;
        EXPECT_LT(moved, room - 0.5) << what << " took the cart to its end: the flick is too "
                                     << "strong to compare; " << s.describe() << flicks;
        return moved;
      }
      ADD_FAILURE() << what << ": the machine held up every flick; " << flicks;
      return moved;
    };

    const double beside = flickFrom(besideTheNote, Lift::atOnce, "the flick beside the note");
    if (HasFatalFailure()) return;
    // The cart's own flick flings on well past the finger's travel.
    ASSERT_GT(beside, 1.5 * std::abs(dy))
        << "the flick beside the note did not fling the cart on; " << s.describe() << flicks;

    const double onNote = flickFrom(onTheNote, Lift::atOnce, "the flick on the note");
    if (HasFatalFailure()) return;
    EXPECT_NEAR(onNote, beside, beside / 3.0)
        << "a flick on the note flings the cart otherwise than one beside it; " << s.describe()
        << flicks;

    const double rested = flickFrom(onTheNote, Lift::still, "the same thumb resting on the note");
    if (HasFatalFailure()) return;
    EXPECT_NEAR(rested, std::abs(dy), 1.0)
        << "a thumb that rests before it lifts does not leave the cart where it lifted; "
        << s.describe() << flicks;
    EXPECT_EQ(s.input->property("text").toString(), text);
  });
}

const NoteCase kFlickNotes[] = {kNotes[0], kNotes[2]};

INSTANTIATE_TEST_SUITE_P(
    Flicks, NoteUnderTheFingerFlick,
    ::testing::Combine(::testing::ValuesIn(kFlickNotes),
                       ::testing::Values(probe::kWideWindow, probe::kCompactWindow),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Carts, NoteUnderTheFinger,
    ::testing::Combine(::testing::ValuesIn(kNotes),
                       ::testing::Values(probe::kWideWindow, QSize(844, 390), probe::kCompactWindow),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    caseName);

}  // namespace
}  // namespace dz::screens::note_under_the_finger
