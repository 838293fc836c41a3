// One act of the rep opens one address at most, as the engine counts the act's clicks: with the
// rep's real clicks and taps, real time between them, after presses no document received (on the
// screen while its page still loads, on a page a reload replaced before it had painted) or that a
// page kept from the app's script (in a frame the page added and watched first), and after a press
// on the view's scroll bar, which the page does receive, with its release.
#include <QTest>
#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_test_main.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using testing::doubleClickAt;
using testing::openPlatformWebView;
using testing::pumpFor;
using testing::ScreenWindow;
using testing::touchAt;
using testing::WebPageProbe;

constexpr const char* kActsGrab = "https://grab.example.net/";
constexpr const char* kActsBarrier = "https://help.example.org/barrier";

// Where the page's boxes are, in the view: the link of the top page and the barrier link, each
// 200 x 28 at (10, 10) and (10, 600); the frame of another origin at (320, 0) and the frame the
// page scales 1.5 at (320, 250), each showing its link at (10, 10) of its own; the frame the page
// adds at (10, 300).
const QPointF kActsTopLink(110, 24);
const QPointF kActsBarrierLink(110, 614);
const QPointF kActsOtherOriginLink(320 + 110, 24);
const QPointF kActsScaledLink(320 + 1.5 * 110, 250 + 1.5 * 24);
const QPointF kActsAddedFrame(110, 350);

// A page of the start host: the link, the barrier and `more`. It says it is ready in its title
// ("ready <navigation type>") once it has painted and its frames, if any, have loaded.
std::string actsPage(const std::string& head, const std::string& more, int frames = 0) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
         "body { margin: 0; height: 700px; }"
         ".box { position: absolute; left: 10px; width: 200px; height: 28px; display: block;"
         " margin: 0; padding: 0; border: 0; font: 14px sans-serif; }"
         "iframe { position: absolute; border: 0; }"
         "</style><script>" + testing::kWhenPainted +
         "var framesLeft = " + std::to_string(frames) + ";"
         "function frameLoaded() { framesLeft -= 1; }"
         "function ready() { whenPainted(function () {"
         " (function wait() { if (framesLeft > 0) { setTimeout(wait, 10); return; }"
         "  document.title = 'ready ' + performance.getEntriesByType('navigation')[0].type; })();"
         " }); }" +
         head + "</script></head><body>"
         "<a id=\"link\" class=\"box\" style=\"top: 10px\" href=\"" + kActsGrab + "top\">link</a>"
         "<a id=\"barrier\" class=\"box\" style=\"top: 600px\" href=\"" + kActsBarrier +
         "\">barrier</a>" + more + "<script>ready();</script></body></html>";
}

// A frame's page: its link at (10, 10).
std::string actsFramePage(const std::string& name) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin: 0\">"
         "<a style=\"position: absolute; left: 10px; top: 10px; width: 200px; height: 28px;"
         " display: block\" href=\"" + std::string(kActsGrab) + name + "\">" + name +
         "</a></body></html>";
}

class ActAsTheEngineCounts : public ::testing::Test {
 protected:
  enum class Input { mouse, touch };

  ActAsTheEngineCounts() {
    serve(start, "/acts/frame", actsFramePage("scaled"));
    serve(other, "/acts/frame", actsFramePage("other"));
  }

  ~ActAsTheEngineCounts() override {
    *released = true;
    close();
  }

  static void serve(devserver::DevServer& server, const std::string& path, std::string html) {
    server.router().add("GET", path, [html](devserver::RouteContext& context)
                                         -> boost::asio::awaitable<void> {
      co_await context.respond(200, devserver::kHtml, html);
    });
  }

  // Serves `text` of `type` at `path` once the test lets it come (or a minute has gone).
  void serveHeld(const std::string& path, std::string text, std::string type) {
    start.router().add("GET", path, [text, type, released = released](
                                        devserver::RouteContext& context)
                                        -> boost::asio::awaitable<void> {
      boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!*released && std::chrono::steady_clock::now() < until) {
        timer.expires_after(std::chrono::milliseconds(10));
        co_await timer.async_wait(boost::asio::use_awaitable);
      }
      co_await context.respond(200, type, text);
    });
  }

  // A new view with a controller of its own, as the rep opens the screen, starting at `path` of
  // the start host.
  void open(const std::string& path) {
    close();
    opener.opened.clear();
    controller = std::make_unique<PlatformWebViewController>();
    window = openPlatformWebView(*controller, opener, main, start.baseUrl() + path);
    view = window->find(QStringLiteral("platformWebEngineView"));
    probe = std::make_unique<WebPageProbe>(*window, view);
  }

  void close() {
    probe.reset();
    window.reset();
    controller.reset();
  }

  bool waitReady(const char* navigation = "navigate") {
    return window->waitFor([&] {
      return view->property("title").toString() == QStringLiteral("ready ") + navigation;
    });
  }

  // The rep clicks or taps `point` `times` times: twice is a double click (or tap), the second
  // press 80 ms of real time after the first release.
  void act(Input input, QPointF point, int times) {
    if (input == Input::touch) {
      touchAt(*window, view, point, times, 80);
    } else if (times == 2) {
      doubleClickAt(*window, view, point, 80);
    } else {
      window->click(view, point);
    }
  }

  // The rep taps the barrier link: everything an earlier act set off has come to the controller
  // once the barrier has opened, since its report and navigation come after. What opened since
  // the last look must be `address` once, then the barrier.
  void expectOnceBeforeTheBarrier(const std::string& address) {
    window->click(view, kActsBarrierLink);
    EXPECT_TRUE(window->waitFor(
        [&] { return !opener.opened.empty() && opener.opened.back() == kActsBarrier; }));
    window->pump();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{address, kActsBarrier}));
    opener.opened.clear();
  }

  // The rep double-clicks (or double-taps) `point`, then, another act between, clicks (or taps)
  // it once: the link there opens once each time. The barrier is tapped once the act has opened
  // its link: a finger's tap brings its click a moment after the finger is lifted, and a press
  // of the rep before that ends the tap.
  void expectOnceThenOnce(Input input, QPointF point, const std::string& address) {
    for (const int times : {2, 1}) {
      // Well past the platform's double-click and double-tap time: an act of its own.
      pumpFor(*window, 800);
      act(input, point, times);
      EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
      expectOnceBeforeTheBarrier(address);
    }
    EXPECT_FALSE(controller->loadFailed());
  }

  devserver::DevServer start;
  devserver::DevServer other;
  engine::TestMainExecutor main;
  platform::FakeUrlOpener opener;
  std::unique_ptr<PlatformWebViewController> controller;
  std::unique_ptr<ScreenWindow> window;
  QQuickItem* view = nullptr;
  std::unique_ptr<WebPageProbe> probe;
  // Lets a held page come; shared with the server's thread, which may outlive the test.
  std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

// The rep clicks (or taps) once, then twice, on the screen while its first page has not come yet,
// where the link then appears: the engine hands no page those presses. The link, once shown,
// double-clicked (or double-tapped) opens once; clicked (or tapped) once more, once again.
TEST_F(ActAsTheEngineCounts, PressesOnTheLoadingScreenLendNothingToTheLinkThatAppearsThere) {
  const std::pair<const char*, Input> rows[] = {{"clicks", Input::mouse}, {"taps", Input::touch}};
  for (const auto& [name, input] : rows) {
    SCOPED_TRACE(name);
    const std::string path = std::string("/acts/first-") + name;
    *released = false;
    serveHeld(path, actsPage("", ""), devserver::kHtml);
    open(path);
    ASSERT_TRUE(window->waitFor([&] { return view->property("loading").toBool(); }));
    pumpFor(*window, 500);
    act(input, kActsTopLink, 1);
    pumpFor(*window, 800);
    act(input, kActsTopLink, 2);
    pumpFor(*window, 800);
    *released = true;
    ASSERT_TRUE(waitReady());
    expectOnceThenOnce(input, kActsTopLink, std::string(kActsGrab) + "top");
  }
}

// Pages that take a press of the rep before the double click at the same place or elsewhere: a
// reload whose page keeps from painting for 1.5 s while the rep clicks the link's place (the
// engine drops the press); a page that adds a frame and, in the same task, a listener of its own
// there that stops every press before anything else hears it, the rep's press in that frame, then
// a double click on a link in a frame of another origin, or in a frame the page scaled 1.5; a
// press on the view's scroll bar, which the page receives. Each double click opens once, and the
// next single click once again.
TEST_F(ActAsTheEngineCounts, ADoubleClickOpensOnceWhateverPressCameBeforeIt) {
  enum class Before { reload, hiddenFrame, scrollBar };
  struct Row {
    const char* name;
    Before before;
    QPointF link;
    const char* address;
  };
  const Row rows[] = {
      {"a press lost to a reload, then at its place", Before::reload, kActsTopLink, "top"},
      {"a press the page hides in a frame it adds, then in a frame of another origin",
       Before::hiddenFrame, kActsOtherOriginLink, "other"},
      {"a press the page hides in a frame it adds, then in a frame it scaled 1.5",
       Before::hiddenFrame, kActsScaledLink, "scaled"},
      {"a press on the view's scroll bar", Before::scrollBar, kActsTopLink, "top"},
  };
  // On a reload, says so in its title and spins for 1.5 s before the page can paint.
  const std::string slowReload =
      "if (performance.getEntriesByType('navigation')[0].type === 'reload') {"
      " document.title = 'reloading';"
      " const from = Date.now(); while (Date.now() - from < 1500) {} }";
  const std::string frames =
      "<iframe src=\"" + other.baseUrl() + "/acts/frame\" onload=\"frameLoaded()\""
      " style=\"left: 320px; top: 0; width: 300px; height: 200px\"></iframe>"
      "<iframe src=\"/acts/frame\" onload=\"frameLoaded()\" style=\"left: 320px; top: 250px;"
      " width: 300px; height: 60px; transform: scale(1.5); transform-origin: 0 0\"></iframe>"
      "<script>"
      "const added = document.createElement('iframe');"
      "added.style.cssText = 'left: 10px; top: 300px; width: 200px; height: 100px';"
      "document.body.appendChild(added);"
      "['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click'].forEach(function (type) {"
      " added.contentWindow.addEventListener(type, function (event) {"
      "  event.stopImmediatePropagation(); }, true); });"
      "added.contentDocument.body.innerHTML = '<p style=\"height: 80px\">hidden</p>';"
      "</script>";
  serve(start, "/acts/reload", actsPage(slowReload, ""));
  serve(start, "/acts/frames", actsPage("", frames, 2));
  serve(start, "/acts/tall",
        actsPage("window.__downs = 0; window.__ups = 0;"
                 "window.addEventListener('pointerdown', function (event) {"
                 " if (event.isTrusted) window.__downs += 1; }, true);"
                 "window.addEventListener('pointerup', function (event) {"
                 " if (event.isTrusted) window.__ups += 1; }, true);",
             "<div style=\"height: 3000px\"></div>"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const char* const path = row.before == Before::reload        ? "/acts/reload"
                             : row.before == Before::hiddenFrame ? "/acts/frames"
                                                                 : "/acts/tall";
    open(path);
    ASSERT_TRUE(waitReady());
    switch (row.before) {
      case Before::reload:
        probe->run("setTimeout(function () { document.title = 'busy';"
                   " const from = Date.now(); while (Date.now() - from < 1500) {} }, 0)");
        ASSERT_TRUE(window->waitFor(
            [&] { return view->property("title").toString() == QStringLiteral("busy"); }));
        act(Input::mouse, row.link, 1);
        QMetaObject::invokeMethod(view, "reload");
        ASSERT_TRUE(waitReady("reload"));
        // Nothing came of the press: the reload took it.
        pumpFor(*window, 800);
        EXPECT_TRUE(opener.opened.empty());
        break;
      case Before::hiddenFrame:
        act(Input::mouse, kActsAddedFrame, 1);
        break;
      case Before::scrollBar:
        window->click(view, QPointF(view->width() - 5, 300));
        // The page does receive the press, and its release. The scroll the press brings (a page
        // down) comes a moment after the release, when the engine gets to it: the page goes back
        // to its top once it has come, or it would scroll the links away from under the rep's
        // clicks after the test had brought them back.
        ASSERT_TRUE(window->waitFor(
            [&] {
              return probe->evaluate("window.__downs + ' ' + window.__ups + ' ' +"
                                     " (window.scrollY > 0)") == QVariant("1 1 true");
            },
            "the scroll bar's press and release in the page, and its scroll"));
        ASSERT_EQ(probe->evaluate("window.scrollTo(0, 0), window.scrollY"), QVariant(0));
        break;
    }
    expectOnceThenOnce(Input::mouse, row.link, std::string(kActsGrab) + row.address);
  }
}

}  // namespace
}  // namespace dz::ui
