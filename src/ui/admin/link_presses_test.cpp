// The rep's presses on a web view: which are in hand while the page handles them, which make one
// act of a double click or tap, and how long a press the page never answers for waits.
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

// Two presses, the second `apartMs` after the first and `dx`, `dy` from it: one act opens one link,
// two acts one each.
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
    LinkPresses presses(limits());
    const auto now = LinkPresses::Clock::now();
    int openings = 0;
    const auto press = [&](Kind kind, QPointF point, std::uint64_t timestamp) {
      presses.pressed(kind, point, timestamp, now);
      presses.released(kind, /*taken=*/true, now);
      const auto current = presses.current(now);
      ASSERT_TRUE(current.has_value());
      if (presses.takeOpening(*current, now)) ++openings;
      presses.handled(now);
    };
    press(c.first, QPointF(100, 100), 1000);
    press(c.second, QPointF(100 + c.dx, 100 + c.dy), 1000 + c.apartMs);
    EXPECT_EQ(openings, c.openings);
  }
}

// A press is in hand from its release until the page has handled it, or until the limit has
// passed since the release; presses are handled in the order they were released.
TEST(LinkPresses, APressIsInHandFromItsReleaseUntilHandledOrTheLimit) {
  const auto start = LinkPresses::Clock::now();
  LinkPresses presses(limits());
  EXPECT_EQ(presses.current(start), std::nullopt);

  // Held down: nothing is in hand yet; let go over another item: it never is.
  presses.pressed(Kind::mouse, {}, 10, start);
  EXPECT_EQ(presses.current(start), std::nullopt);
  presses.released(Kind::mouse, /*taken=*/false, start);
  EXPECT_EQ(presses.current(start), std::nullopt);

  // Two taps far apart, both released before the page handles the first.
  presses.pressed(Kind::mouse, {0, 0}, 1000, start);
  presses.released(Kind::mouse, true, start);
  presses.pressed(Kind::mouse, {300, 0}, 1080, start);
  presses.released(Kind::mouse, true, start);
  const auto first = presses.current(start);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(presses.takeOpening(*first, start));
  EXPECT_FALSE(presses.takeOpening(*first, start));  // one press, one opening
  presses.handled(start);
  const auto second = presses.current(start);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second, first);
  EXPECT_FALSE(presses.takeOpening(*first, start));  // handled: no longer in hand
  presses.handled(start);
  EXPECT_EQ(presses.current(start), std::nullopt);
  EXPECT_FALSE(presses.takeOpening(*second, start));

  // Enter is in hand at once. A press the page never answers for waits up to the limit, to the
  // last moment before it.
  presses.pressed(Kind::key, {}, 2000, start);
  const auto key = presses.current(start);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(presses.current(start + LinkPresses::kHandlingLimit - 1ns), key);
  EXPECT_EQ(presses.current(start + LinkPresses::kHandlingLimit), std::nullopt);
  EXPECT_FALSE(presses.takeOpening(*key, start + LinkPresses::kHandlingLimit));
  // The next press opens as any other.
  presses.pressed(Kind::touch, {}, 3000, start + 3s);
  presses.released(Kind::touch, true, start + 3s);
  const auto touch = presses.current(start + 3s);
  ASSERT_TRUE(touch.has_value());
  EXPECT_TRUE(presses.takeOpening(*touch, start + 3s));
}

}  // namespace
}  // namespace dz::ui
