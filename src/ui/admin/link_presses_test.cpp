// The rep's presses on a web view: which make one act of a double click or tap, how the page's
// names for them bind to the presses the view took, and which are in hand for the page's reports.
#include "ui/admin/link_presses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using Kind = LinkPresses::Kind;

LinkPresses::Limits limits() {
  LinkPresses::Limits limits;
  limits.doubleClickInterval = 400ms;
  limits.mouseDistance = 5;
  limits.touchDistance = 10;
  return limits;
}

// Presses, releases and the page's names for them, as the view and the page see them.
struct Rep {
  LinkPresses presses{limits()};

  std::uint64_t press(Kind kind, QPointF point, std::uint64_t timestamp) {
    const std::uint64_t id = presses.pressed(kind, point, timestamp);
    if (kind != Kind::key) presses.released(kind, /*taken=*/true);
    return id;
  }
  // The page reports a link for the press it named `token`: true when it opened.
  bool opens(const QString& token) {
    const auto id = presses.inHand(token);
    return id && presses.takeOpening(*id);
  }
};

// Two presses, the second `apartMs` after the first and `dx`, `dy` from it, each handled by the
// page before the next: one act opens one link, two acts one each.
TEST(LinkPresses, ASecondPressMakesOneActWithTheFirstOnlyWithinTheDoubleClickIntervalAndDistance) {
  struct Case {
    const char* name;
    Kind first;
    Kind second;
    std::uint64_t apartMs;
    double dx;
    double dy;
    int openings;
  };
  const Case cases[] = {
      {"a double click", Kind::mouse, Kind::mouse, 80, 0, 0, 1},
      {"the last millisecond inside the interval", Kind::mouse, Kind::mouse, 399, 0, 0, 1},
      {"exactly the interval", Kind::mouse, Kind::mouse, 400, 0, 0, 2},
      {"the mouse's whole distance, along each axis", Kind::mouse, Kind::mouse, 80, 5, -5, 1},
      {"half a pixel past the mouse's distance", Kind::mouse, Kind::mouse, 80, 5.5, 0, 2},
      {"half a pixel past it upwards", Kind::mouse, Kind::mouse, 80, 0, -5.5, 2},
      {"a double tap", Kind::touch, Kind::touch, 80, 0, 0, 1},
      {"a finger's whole distance", Kind::touch, Kind::touch, 80, 10, 10, 1},
      {"half a pixel past a finger's distance", Kind::touch, Kind::touch, 80, 10.5, 0, 2},
      {"a click then a tap", Kind::mouse, Kind::touch, 80, 0, 0, 2},
      {"Enter twice", Kind::key, Kind::key, 80, 0, 0, 2},
      {"a click, then Enter", Kind::mouse, Kind::key, 80, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rep rep;
    int openings = 0;
    const auto act = [&](Kind kind, QPointF point, std::uint64_t timestamp, const QString& token) {
      rep.press(kind, point, timestamp);
      ASSERT_TRUE(rep.presses.begun(token, kind).has_value());
      if (rep.opens(token)) ++openings;
      rep.presses.handled(token);
    };
    act(c.first, QPointF(100, 100), 1000, "p.1");
    act(c.second, QPointF(100 + c.dx, 100 + c.dy), 1000 + c.apartMs, "p.2");
    EXPECT_EQ(openings, c.openings);
  }
}

// A busy page answers late and for several presses at once: each name binds to the press the
// view took in the same order, each report answers for its own press alone, and a press stays in
// hand, however late, until the page has handled it.
TEST(LinkPresses, EachReportAnswersForThePressItNamesHoweverLateThePageIs) {
  Rep rep;
  EXPECT_TRUE(rep.presses.inHand().empty());
  // Held down: not in hand; let go over another item: it never is, and nothing binds to it.
  rep.presses.pressed(Kind::mouse, {50, 50}, 10);
  EXPECT_TRUE(rep.presses.inHand().empty());
  rep.presses.released(Kind::mouse, /*taken=*/false);
  EXPECT_TRUE(rep.presses.inHand().empty());

  // Two links 40 px apart, tapped 150 ms apart, both before the page gets to either.
  const auto first = rep.press(Kind::mouse, {100, 100}, 1000);
  const auto second = rep.press(Kind::mouse, {140, 100}, 1150);
  EXPECT_EQ(rep.presses.inHand(), (std::vector<std::uint64_t>{first, second}));
  EXPECT_EQ(rep.presses.inHand("a.1"), std::nullopt);  // not named yet
  EXPECT_EQ(rep.presses.begun("a.1", Kind::mouse), first);
  EXPECT_TRUE(rep.opens("a.1"));
  EXPECT_FALSE(rep.opens("a.1"));  // one press, one opening
  EXPECT_EQ(rep.presses.begun("a.2", Kind::mouse), second);
  EXPECT_TRUE(rep.opens("a.2"));  // the second's report is the second's
  rep.presses.handled("a.2");
  EXPECT_EQ(rep.presses.inHand("a.2"), std::nullopt);
  // A name binds once: the page cannot name a press again, nor name one the view never took.
  EXPECT_EQ(rep.presses.begun("a.2", Kind::mouse), std::nullopt);
  EXPECT_EQ(rep.presses.begun("a.3", Kind::mouse), std::nullopt);
  EXPECT_FALSE(rep.opens("a.3"));

  // Enter is in hand at once; a press of another kind does not take its name.
  const auto key = rep.press(Kind::key, {}, 2000);
  EXPECT_EQ(rep.presses.begun("a.4", Kind::touch), std::nullopt);
  EXPECT_EQ(rep.presses.begun("a.5", Kind::key), key);
  EXPECT_EQ(rep.presses.inHand("a.5"), key);
}

// A press the page never answers (a click on a disabled button, a touch the page cancelled, a
// frame's press the page keeps) ends once the page begins the rep's next act: its name opens
// nothing after that. The presses of one double click stay one act whatever came before.
TEST(LinkPresses, APressThePageLeftUnansweredEndsWhenThePageBeginsTheNextAct) {
  struct Case {
    const char* name;
    Kind before;
    Kind act;
  };
  const Case cases[] = {
      {"a click on a disabled button, then a double click", Kind::mouse, Kind::mouse},
      {"a cancelled touch, then a double click", Kind::touch, Kind::mouse},
      {"a cancelled touch, then a double tap", Kind::touch, Kind::touch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rep rep;
    rep.press(c.before, {300, 300}, 1000);
    ASSERT_TRUE(rep.presses.begun("f.1", c.before).has_value());
    rep.press(c.act, {100, 100}, 2000);
    rep.press(c.act, {101, 100}, 2080);
    ASSERT_TRUE(rep.presses.begun("t.1", c.act).has_value());
    EXPECT_FALSE(rep.opens("f.1"));  // the unanswered press lends itself to nothing now
    EXPECT_TRUE(rep.opens("t.1"));
    rep.presses.handled("t.1");
    ASSERT_TRUE(rep.presses.begun("t.2", c.act).has_value());
    EXPECT_FALSE(rep.opens("t.2"));  // the double click's second press: the same act
  }

  // The second press of a double click keeps the first in hand until the page handled it.
  Rep rep;
  rep.press(Kind::mouse, {100, 100}, 1000);
  rep.press(Kind::mouse, {100, 100}, 1080);
  ASSERT_TRUE(rep.presses.begun("d.1", Kind::mouse).has_value());
  ASSERT_TRUE(rep.presses.begun("d.2", Kind::mouse).has_value());
  EXPECT_TRUE(rep.opens("d.1"));
  EXPECT_FALSE(rep.opens("d.2"));
}

// Where the page says a press landed, a press the view took there is the one it names: a press
// the page never received (on the view's scroll bar) is passed over and ended, so that a double
// click after it stays one act. Where it cannot say, the oldest press waiting is the one.
TEST(LinkPresses, ThePlaceThePageNamesPassesOverAPressItNeverReceived) {
  Rep rep;
  rep.press(Kind::mouse, {1015, 300}, 1000);  // the scroll bar
  const auto first = rep.press(Kind::mouse, {100, 100}, 2000);
  const auto second = rep.press(Kind::mouse, {100, 101}, 2080);
  EXPECT_EQ(rep.presses.begun("s.1", Kind::mouse, QPointF(101.5, 98.5)), first);
  EXPECT_EQ(rep.presses.inHand(), (std::vector<std::uint64_t>{first, second}));
  EXPECT_EQ(rep.presses.begun("s.2", Kind::mouse, QPointF(100, 101)), second);
  EXPECT_TRUE(rep.opens("s.1"));
  EXPECT_FALSE(rep.opens("s.2"));

  // A place that matches none (the page zoomed) falls back to the oldest press waiting.
  Rep zoomed;
  const auto oldest = zoomed.press(Kind::touch, {10, 10}, 1000);
  zoomed.press(Kind::touch, {200, 10}, 2000);
  EXPECT_EQ(zoomed.presses.begun("z.1", Kind::touch, QPointF(20, 20)), oldest);
}

}  // namespace
}  // namespace dz::ui
