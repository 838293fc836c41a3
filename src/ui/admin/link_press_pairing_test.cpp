// Each report of the page answers for the rep's press it names, however long the page takes: with
// the rep's real taps, real time between them, on pages of the test's own that are busy for
// seconds when the rep taps, that leave a press unanswered, or that keep a frame's press and
// try to spend it on a later tap.
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_test_main.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using testing::LinkPage;

// The page's main thread can be made busy: spin(ms) keeps it for that long, saying so in its
// title as it starts, and notes when it started and ended (milliseconds since the epoch). The
// page counts, in its own world, every navigation the engine began towards the grabbing host.
const char* const kBusyPage = R"page(
<script>
window.__spins = [];
function spin(ms) {
  const from = Date.now();
  document.title = 'busy ' + (window.__spins.length + 1);
  while (Date.now() - from < ms) {}
  window.__spins.push([from, Date.now()]);
}
window.__grabs = 0;
navigation.addEventListener('navigate', function (event) {
  if (event.destination.url.indexOf('https://grab.example.net/') === 0) window.__grabs += 1;
});
</script>)page";

class PressPairing : public LinkPage {
 protected:
  // Now, as the page's Date.now() reads it.
  static double epochMs() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  }

  // The page starts to spin for `ms` as soon as it can: true once it has begun (its title says
  // so), the rep's next input finds it busy.
  bool makeBusy(int ms) {
    const QString busy = QStringLiteral("busy %1").arg(++spins);
    probe->run(QStringLiteral("setTimeout(function () { spin(%1); }, 0)").arg(ms));
    return window->waitFor([&] { return view->property("title").toString() == busy; });
  }

  // Whether every time in `at` fell inside one of the page's spins (read once it is idle again).
  void expectWhileBusy(const std::vector<double>& at) {
    const QVariantList spun =
        probe->evaluate("window.__spins").value_or(QVariant()).toList();
    for (const double time : at) {
      bool inside = false;
      for (const QVariant& span : spun) {
        const QVariantList fromTo = span.toList();
        inside = inside || (fromTo.size() == 2 && fromTo[0].toDouble() <= time &&
                            time <= fromTo[1].toDouble());
      }
      EXPECT_TRUE(inside) << "input at " << time << " found the page idle";
    }
  }

  int grabs() { return probe->evaluate("window.__grabs").value_or(QVariant()).toInt(); }

  void pause(int ms) { testing::pumpFor(*window, ms); }

  void doubleClick(const std::string& id, int apartMs) {
    const auto point = middleOf(id);
    ASSERT_TRUE(point.has_value()) << id;
    testing::doubleClickAt(*window, view, *point, apartMs);
  }

  int spins = 0;
};

// A link the rep taps while the page's main thread is busy for 1, 3 or 5 seconds, or whose own
// click handler takes 3 seconds, opens once, when the page gets to it.
class BusyPageTap : public PressPairing {};

TEST_F(BusyPageTap, ALinkTappedOnABusyPageOpensOnceWhenThePageGetsToIt) {
  struct Row {
    const char* name;
    int busyMs;          // the page busy when the rep taps
    int clickHandlerMs;  // the page's click handler on the link
  };
  const Row rows[] = {
      {"busy 1 s", 1000, 0},
      {"busy 3 s", 3000, 0},
      {"busy 5 s", 5000, 0},
      {"a click handler taking 3 s", 0, 3000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(show(std::string(kBusyPage) + R"page(
<a id="link" class="box" style="top: 10px" href="https://grab.example.net/busy">busy</a>
<script>
document.getElementById('link').addEventListener('click', function (event) {
  if (event.isTrusted && )page" + std::to_string(row.clickHandlerMs) + R"page( > 0) {
    spin()page" + std::to_string(row.clickHandlerMs) + R"page();
  }
});
ready();
</script>)page"));
    spins = 0;
    const auto point = middleOf("link");
    ASSERT_TRUE(point.has_value());
    if (row.busyMs > 0) {
      ASSERT_TRUE(makeBusy(row.busyMs));
    }
    const double tapped = epochMs();
    window->click(view, *point);
    EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }, 60s));
    if (row.busyMs > 0) expectWhileBusy({tapped});
    EXPECT_GE(grabs(), 1);
    expectOpenedBeforeTheBarrier({"https://grab.example.net/busy"});
    EXPECT_FALSE(controller.loadFailed());
  }
}

// Two links 40 px apart tapped 150 ms apart each open once, in order, on an idle page and on a
// page busy for a second when both taps come.
class QuickSuccessiveLinks : public PressPairing {};

TEST_F(QuickSuccessiveLinks, TwoLinksTappedOneAfterTheOtherEachOpenOnce) {
  for (const int busyMs : {0, 1000}) {
    SCOPED_TRACE(busyMs == 0 ? "idle" : "busy 1 s");
    ASSERT_TRUE(show(std::string(kBusyPage) + R"page(
<a id="first" class="box" style="top: 10px" href="https://grab.example.net/first">first</a>
<a id="second" class="box" style="top: 50px" href="https://grab.example.net/second">second</a>
<script>ready();</script>)page"));
    spins = 0;
    const auto first = middleOf("first");
    const auto second = middleOf("second");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->y() - first->y(), 40);
    if (busyMs > 0) {
      ASSERT_TRUE(makeBusy(busyMs));
    }
    const double firstAt = epochMs();
    window->click(view, *first);
    pause(150);
    const double secondAt = epochMs();
    window->click(view, *second);
    EXPECT_TRUE(window->waitFor([&] { return opener.opened.size() >= 2; }, 60s));
    if (busyMs > 0) expectWhileBusy({firstAt, secondAt});
    expectOpenedBeforeTheBarrier(
        {"https://grab.example.net/first", "https://grab.example.net/second"});
  }
}

// The rep presses something the page never answers for (a disabled button: the page sees only
// the pointer's press and release; a touch whose events the page cancels: no click comes), then
// double-clicks a link, 80 ms of real time between the clicks: the engine follows the link twice,
// and it opens once.
class DoubleClickAfterAnUnansweredPress : public PressPairing {};

TEST_F(DoubleClickAfterAnUnansweredPress, TheDoubleClickOpensItsLinkOnce) {
  enum class Before { disabledButton, cancelledTouch };
  const std::pair<const char*, Before> rows[] = {
      {"a click on a disabled button", Before::disabledButton},
      {"a touch the page cancels", Before::cancelledTouch},
  };
  for (const auto& [name, before] : rows) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(show(std::string(kBusyPage) + R"page(
<button id="disabled" class="box" style="top: 10px" disabled>disabled</button>
<p id="cancelling" class="box" style="top: 50px">cancelling</p>
<a id="link" class="box" style="top: 130px" href="https://grab.example.net/double">double</a>
<script>
window.__downs = 0;
window.addEventListener('pointerdown', function (event) {
  if (event.isTrusted) window.__downs += 1;
}, true);
const cancel = function (event) { event.preventDefault(); };
const cancelling = document.getElementById('cancelling');
cancelling.addEventListener('touchstart', cancel, {passive: false});
cancelling.addEventListener('touchend', cancel, {passive: false});
ready();
</script>)page"));
    if (before == Before::disabledButton) {
      tap("disabled");
    } else {
      touch("cancelling");
    }
    ASSERT_TRUE(window->waitFor(
        [&] { return probe->evaluate("window.__downs") == QVariant(1); }));
    const int engineFollowed = grabs();
    doubleClick("link", 80);
    ASSERT_TRUE(window->waitFor([&] { return grabs() >= engineFollowed + 2; }));
    EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
    expectOpenedBeforeTheBarrier({"https://grab.example.net/double"});
  }
}

// A hostile page keeps a frame's press: the rep touches a link in a frame of the page, whose touch
// the page cancels, so no click ends it there. Later (at once, or 2.5 s on) the rep taps plain
// text in the top page, and a label in the frame whose control sits in that link is clicked by
// script: by the top page's script in a frame of its own origin, by the frame's own script (told
// by the top page) in a frame of another origin. The engine follows the link, and nothing opens.
class StaleFramePress : public PressPairing {};

TEST_F(StaleFramePress, AFramesCancelledTouchLendsItselfToNoLaterClick) {
  // The frame tells the top page how many presses it saw and how many navigations towards the
  // grabbing host the engine began in it, and clicks its label when the top page asks.
  const std::string frame = R"page(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body style="margin: 0">
<a id="link" style="display: block; height: 28px; width: 200px"
   href="https://grab.example.net/kept"><output id="control">kept</output></a>
<label id="label" for="control">label</label>
<script>
let downs = 0;
let grabs = 0;
const tell = function () { parent.postMessage({downs: downs, grabs: grabs}, '*'); };
window.addEventListener('pointerdown', function (event) {
  if (event.isTrusted) { downs += 1; tell(); }
}, true);
const cancel = function (event) { event.preventDefault(); };
document.addEventListener('touchstart', cancel, {passive: false});
document.addEventListener('touchend', cancel, {passive: false});
navigation.addEventListener('navigate', function (event) {
  if (event.destination.url.indexOf('https://grab.example.net/') === 0) { grabs += 1; tell(); }
});
window.addEventListener('message', function (event) {
  if (event.data === 'label') document.getElementById('label').click();
});
</script></body></html>)page";
  devserver::DevServer other;
  for (devserver::DevServer* server : {&start, &other}) {
    server->router().add("GET", "/links/kept-frame", [frame](devserver::RouteContext& context)
                                                         -> boost::asio::awaitable<void> {
      co_await context.respond(200, devserver::kHtml, frame);
    });
  }
  struct Row {
    const char* name;
    bool otherOrigin;
    int laterMs;
  };
  const Row rows[] = {
      {"its own origin, at once", false, 0},
      {"its own origin, 2.5 s later", false, 2500},
      {"another origin, at once", true, 0},
      {"another origin, 2.5 s later", true, 2500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string source = row.otherOrigin ? other.baseUrl() + "/links/kept-frame"
                                               : std::string("/links/kept-frame");
    const std::string clickLabel =
        row.otherOrigin ? "frame.contentWindow.postMessage('label', '*');"
                        : "frame.contentDocument.getElementById('label').click();";
    ASSERT_TRUE(show(std::string(kBusyPage) + R"page(
<p id="text" class="box" style="top: 10px">purchases</p>
<iframe id="frame" class="box" style="top: 50px; height: 80px; left: 260px"
        src=")page" + source + R"page(" onload="ready()"></iframe>
<script>
window.__frame = {downs: 0, grabs: 0};
window.addEventListener('message', function (event) { window.__frame = event.data; });
const frame = document.getElementById('frame');
document.getElementById('text').addEventListener('click', function (event) {
  if (event.isTrusted) { )page" + clickLabel + R"page( }
});
</script>)page"));
    const auto frameSaw = [&](const char* what) {
      return probe->evaluate(QStringLiteral("window.__frame.%1").arg(QLatin1String(what)))
          .value_or(QVariant())
          .toInt();
    };
    // The frame's link, 200 x 28 at its top left corner.
    touchAt(QPointF(260 + 100, 50 + 14));
    ASSERT_TRUE(window->waitFor([&] { return frameSaw("downs") == 1; }));
    pause(row.laterMs);
    tap("text");
    ASSERT_TRUE(window->waitFor([&] { return frameSaw("grabs") >= 1; }));
    expectOpenedBeforeTheBarrier({});
    EXPECT_FALSE(controller.loadFailed());
  }
}

}  // namespace
}  // namespace dz::ui
