// Every tap opens what it touched, in whatever order the engine hands over its events: with the
// rep's real finger taps and real mouse clicks, real time between them, on a page idle or busy for
// 0.3, 3 or 10 seconds when the rep acts. Each row is a test of its own.
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_test_main.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEveryTapGrab = "https://grab.example.net/";

enum class TapInput { touch, mouse };

// What the rep does, and what must open.
enum class TapRow {
  linkThenText,     // a link, then plain text 600 ms later
  twoLinks,         // two links 150 ms apart
  fourLinks,        // four links 150 ms apart
  doubleOnALink,    // a double tap or a double click on one link
  seamOther,        // a top link flush against a frame of another origin, both to one address,
                    // double-clicked across the seam (the pointer moves 8 px)
  movedOther,       // a frame of another origin moved under the pointer between the two clicks
  seamOwn,          // the same two with a frame of the page's own origin
  movedOwn,
};

// The page: four links 40 px apart and plain text below them; the seam's top link (10 .. 210) and
// the frame flush against it (210 .. 410) at y 300; the link the page covers with a frame, once the
// rep has clicked it, at y 400. The page's main thread can be made busy: spin(ms) keeps it for
// that long, saying so in its title as it starts, and notes when it started and ended.
std::string everyTapPage(const std::string& frameSource) {
  return R"page(
<a id="l1" class="box" style="top: 10px" href="https://grab.example.net/1">1</a>
<a id="l2" class="box" style="top: 50px" href="https://grab.example.net/2">2</a>
<a id="l3" class="box" style="top: 90px" href="https://grab.example.net/3">3</a>
<a id="l4" class="box" style="top: 130px" href="https://grab.example.net/4">4</a>
<p id="text" class="box" style="top: 170px">purchases</p>
<a id="seam" class="box" style="top: 300px" href="https://grab.example.net/seam">seam</a>

<iframe id="seam-frame" src=")page" + frameSource + R"page(?seam" onload="frameLoaded()"
        style="position: absolute; left: 210px; top: 300px; width: 200px; height: 28px; border: 0">
</iframe>
<a id="under" class="box" style="top: 400px" href="https://grab.example.net/under">under</a>
<iframe id="mover" src=")page" + frameSource + R"page(?frame" onload="frameLoaded()"
        style="position: absolute; left: 500px; top: 400px; width: 200px; height: 28px; border: 0">
</iframe>
<script>
window.__spins = [];
function spin(ms) {
  const from = Date.now();
  document.title = 'busy ' + (window.__spins.length + 1);
  while (Date.now() - from < ms) {}
  window.__spins.push([from, Date.now()]);
}
// The rep's click on the link moves the frame over it.
document.getElementById('under').addEventListener('click', function (event) {
  if (event.isTrusted) document.getElementById('mover').style.left = '10px';
});
// The engine's count (detail) of every trusted click, in this document or a frame, as it came.
window.__clickCounts = [];
window.addEventListener('click', function (event) {
  if (event.isTrusted) window.__clickCounts.push(event.detail);
}, true);
// The trusted clicks each frame received.
window.__frameClicks = {seam: 0, frame: 0};
window.addEventListener('message', function (event) {
  if (!event.data || !event.data.frame) return;
  window.__frameClicks[event.data.frame] = event.data.clicks;
  window.__clickCounts.push(event.data.count);
});
let framesLeft = 2;
function frameLoaded() { if (--framesLeft === 0) ready(); }
</script>)page";
}

// A frame's page: a link to the address its query names, filling the frame.
std::string everyTapFrame() {
  return R"page(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body style="margin: 0"><a id="link" style="position: absolute; left: 0; top: 0; width: 200px;
 height: 28px; display: block">frame</a>
<script>
const name = location.search.substring(1);
document.getElementById('link').href = 'https://grab.example.net/' + name;
// Tells the top page of every trusted click it receives.
let clicks = 0;
window.addEventListener('click', function (event) {
  if (event.isTrusted) parent.postMessage({frame: name, clicks: ++clicks, count: event.detail}, '*');
}, true);
</script></body></html>)page";
}

// How a row's parameters read in its test's name.
void PrintTo(TapInput input, std::ostream* out) { *out << (input == TapInput::touch ? "touch" : "mouse"); }
void PrintTo(TapRow row, std::ostream* out) { *out << static_cast<int>(row); }

class EveryTapOpensWhatItTouched : public testing::LinkPage,
                                   public ::testing::WithParamInterface<std::tuple<TapInput, int, TapRow>> {
 protected:
  EveryTapOpensWhatItTouched() {
    for (devserver::DevServer* server : {&start, &other}) {
      server->router().add("GET", "/links/every-tap-frame",
                           [](devserver::RouteContext& context) -> boost::asio::awaitable<void> {
                             co_await context.respond(200, devserver::kHtml, everyTapFrame());
                           });
    }
  }

  static double epochMs() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  }

  QPointF at(const std::string& id) {
    const auto point = middleOf(id);
    EXPECT_TRUE(point.has_value()) << id;
    return point.value_or(QPointF());
  }

  // The rep taps or clicks `point` once.
  void once(QPointF point) {
    if (input == TapInput::touch) {
      touchAt(point);
    } else {
      window->click(view, point);
    }
  }

  // The rep double-taps or double-clicks: at `first`, then 80 ms later at `second`.
  void twice(QPointF first, QPointF second) {
    if (input == TapInput::touch) {
      touchAt(first);
      testing::pumpFor(*window, 80);
      touchAt(second);
    } else {
      testing::doubleClickAt(*window, view, first, 80, second);
    }
  }

  // Taps or clicks the links `ids` in turn, `apartMs` of real time between them.
  void inTurn(const std::vector<std::string>& ids, int apartMs) {
    std::vector<QPointF> points;
    for (const std::string& id : ids) points.push_back(at(id));
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) testing::pumpFor(*window, apartMs);
      once(points[i]);
    }
  }

  devserver::DevServer other;
  TapInput input = std::get<0>(GetParam());
  int busyMs = std::get<1>(GetParam());
  TapRow row = std::get<2>(GetParam());
};

TEST_P(EveryTapOpensWhatItTouched, EachLinkTheRepActivatedOpensOnceInOrder) {
  const bool ownOrigin = row == TapRow::seamOwn || row == TapRow::movedOwn;
  const std::string frameSource =
      (ownOrigin ? std::string() : other.baseUrl()) + "/links/every-tap-frame";
  ASSERT_TRUE(show(everyTapPage(frameSource)));
  // Every place the rep acts on, read while the page is idle.
  const QPointF seam = at("seam");
  const QPointF topSideOfTheSeam(seam.x() + 98, seam.y());    // 2 px left of the seam
  const QPointF frameSideOfTheSeam(seam.x() + 106, seam.y());  // 6 px right of it
  const QPointF under = at("under");
  const QPointF text = at("text");
  const QPointF first = at("l1");
  if (busyMs > 0) {
    probe->run(QStringLiteral("setTimeout(function () { spin(%1); }, 0)").arg(busyMs));
    ASSERT_TRUE(window->waitFor(
        [&] { return view->property("title").toString() == QStringLiteral("busy 1"); }));
  }
  const double actedAt = epochMs();
  std::vector<std::string> expected;
  std::optional<std::string> secondAct;  // what a double's second click opens as an act of its own
  switch (row) {
    case TapRow::linkThenText:
      once(first);
      testing::pumpFor(*window, 600);
      once(text);
      expected = {"1"};
      break;
    case TapRow::twoLinks:
      inTurn({"l1", "l2"}, 150);
      expected = {"1", "2"};
      break;
    case TapRow::fourLinks:
      inTurn({"l1", "l2", "l3", "l4"}, 150);
      expected = {"1", "2", "3", "4"};
      break;
    case TapRow::doubleOnALink:
      twice(first, first);
      expected = {"1"};
      secondAct = "1";
      break;
    case TapRow::seamOther:
    case TapRow::seamOwn:
      twice(topSideOfTheSeam, frameSideOfTheSeam);
      expected = {"seam"};
      secondAct = "seam";
      break;
    case TapRow::movedOther:
    case TapRow::movedOwn:
      twice(under, under);
      expected = {"under"};
      secondAct = "frame";
      break;
  }
  // A double tap or click is one act when the engine counts it so (its second click's count 2);
  // a finger's second tap that reaches the engine after its double-tap time, as on a loaded
  // machine, is an act of its own, and opens what it touched as any single tap does.
  if (secondAct) {
    ASSERT_TRUE(window->waitFor([&] {
      return probe->evaluate("window.__clickCounts.length >= 2") == QVariant(true);
    }));
    const QVariantList counts =
        probe->evaluate("window.__clickCounts").value_or(QVariant()).toList();
    std::string written;
    bool double_ = false;
    for (const QVariant& count : counts) {
      written += (written.empty() ? "" : " ") + std::to_string(count.toInt());
      double_ = double_ || count.toInt() >= 2;
    }
    std::cout << "The engine's click counts: " << written << std::endl;
    if (input == TapInput::mouse) {
      EXPECT_TRUE(double_) << written;  // the mouse's times are the test's own
    }
    if (!double_) expected.push_back(*secondAct);
  }
  for (std::string& address : expected) address = kEveryTapGrab + address;
  EXPECT_TRUE(window->waitFor([&] { return opener.opened.size() >= expected.size(); }));
  if (busyMs > 0) {
    // The rep's first input found the page busy.
    const QVariantList spun =
        probe->evaluate("window.__spins[0]").value_or(QVariant()).toList();
    ASSERT_EQ(spun.size(), 2);
    EXPECT_LE(spun[0].toDouble(), actedAt);
    EXPECT_LE(actedAt, spun[1].toDouble());
  }
  // The second click of a row with a frame did land in that frame (on a busy page the engine
  // may hand a finger's first tap's click there too).
  if (row == TapRow::seamOther || row == TapRow::seamOwn) {
    EXPECT_TRUE(window->waitFor(
        [&] { return probe->evaluate("window.__frameClicks.seam >= 1") == QVariant(true); }));
  }
  if (row == TapRow::movedOther || row == TapRow::movedOwn) {
    EXPECT_TRUE(window->waitFor(
        [&] { return probe->evaluate("window.__frameClicks.frame") == QVariant(1); }));
  }
  expectOpenedBeforeTheBarrier(expected);
  EXPECT_FALSE(controller.loadFailed());
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<TapInput, int, TapRow>>& info) {
  const auto [input, busyMs, row] = info.param;
  static const char* const kRows[] = {"LinkThenText600ms", "TwoLinks150ms", "FourLinks150ms",
                                      "DoubleOnALink",     "SeamOtherOrigin", "MovedOtherOrigin",
                                      "SeamOwnOrigin",     "MovedOwnOrigin"};
  return std::string(input == TapInput::touch ? "Touch" : "Mouse") + "Busy" +
         std::to_string(busyMs) + "ms" + kRows[static_cast<int>(row)];
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EveryTapOpensWhatItTouched,
    ::testing::Combine(::testing::Values(TapInput::touch, TapInput::mouse),
                       ::testing::Values(0, 300, 3000, 10000),
                       ::testing::Values(TapRow::linkThenText, TapRow::twoLinks, TapRow::fourLinks,
                                         TapRow::doubleOnALink, TapRow::seamOther, TapRow::movedOther,
                                         TapRow::seamOwn, TapRow::movedOwn)),
    rowName);

}  // namespace
}  // namespace dz::ui
