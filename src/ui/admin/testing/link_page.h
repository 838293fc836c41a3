#pragma once
// For tests of the links of the app's web view: the view over a controller in a window of its
// own (openPlatformWebView), and LinkPage, a fixture that shows pages of the start host a test
// writes itself, each with a barrier link, and lets the rep tap, touch and press keys on their
// elements as a person would. GUI thread only.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QPointingDevice>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "engine/async/test_main_executor.h"
#include "platform/url_opener.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/platform_web_view.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

// The app's web view over `controller`, configured to start at `url` and open links through
// `opener`, in a window of its own pumped by `main`.
inline std::unique_ptr<ScreenWindow> openPlatformWebView(PlatformWebViewController& controller,
                                                         platform::FakeUrlOpener& opener,
                                                         engine::TestMainExecutor& main,
                                                         const std::string& url) {
  PlatformWebViewController::Options options;
  options.url = QUrl(QString::fromStdString(url));
  options.urlOpener = &opener;
  controller.configure(std::move(options));
  ScreenOptions screen;
  screen.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Admin/PlatformWebView.qml"));
  screen.prepareEngine = [](QQmlEngine& engine) { prepareAdminEngine(engine); };
  screen.initialProperties = {{"controller", QVariant::fromValue<QObject*>(&controller)}};
  screen.pump = [&main] { main.poll(); };
  return std::make_unique<ScreenWindow>(screen);
}

// Pumps `window` for `ms` of real time.
inline void pumpFor(ScreenWindow& window, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    window.pump();
    QTest::qSleep(2);
  }
}

// The rep double-clicks `point` of `view` as a person does: press, release 20 ms on, and the
// second press `apartMs` of real time after the first release, at `second` when given (the pointer
// moved a little between the clicks); each event's time is the real time it was sent, after every
// mouse event QtTest sent so far. The window is not pumped between the release and the second
// press: on a loaded machine one turn of its event loop can outlast the double-click time, and
// the two clicks would then be two acts of the rep.
inline void doubleClickAt(ScreenWindow& window, QQuickItem* view, QPointF point, int apartMs,
                          std::optional<QPointF> second = std::nullopt) {
  QQuickWindow& shown = window.window();
  const auto base = static_cast<quint64>(QTest::lastMouseTimestamp) + 1000;
  const auto started = std::chrono::steady_clock::now();
  const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons, QPointF at) {
    const QPointF scene = view->mapToScene(at);
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    QMouseEvent event(type, scene, scene, shown.mapToGlobal(scene), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    event.setTimestamp(base + static_cast<quint64>(since.count()));
    QCoreApplication::sendEvent(&shown, &event);
  };
  const QPointF then = second.value_or(point);
  send(QEvent::MouseButtonPress, Qt::LeftButton, point);
  pumpFor(window, 20);
  send(QEvent::MouseButtonRelease, Qt::NoButton, point);
  QTest::qSleep(apartMs);
  if (then != point) send(QEvent::MouseMove, Qt::NoButton, then);
  send(QEvent::MouseButtonPress, Qt::LeftButton, then);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton, then);
  pumpFor(window, 20);
  send(QEvent::MouseButtonRelease, Qt::NoButton, then);
  QTest::lastMouseTimestamp = static_cast<int>(base + 60000);
  window.pump();
}

// The rep touches `point` of `view` with a finger and lifts it, `times` times, `apartMs` of real
// time between one lift and the next touch (a double tap when close enough). As with a double
// click, the window is not pumped between the taps: a loaded event loop's turn could outlast the
// double-tap time.
inline void touchAt(ScreenWindow& window, QQuickItem* view, QPointF point, int times = 1,
                    int apartMs = 0) {
  static QPointingDevice* const screen = QTest::createTouchDevice();
  const QPoint at = view->mapToScene(point).toPoint();
  for (int i = 0; i < times; ++i) {
    if (i > 0) QTest::qSleep(apartMs);
    QTest::touchEvent(&window.window(), screen).press(0, at);
    QTest::touchEvent(&window.window(), screen).release(0, at);
  }
  window.pump();
}

// Page script: whenPainted(done) calls done once the page has shown its first contentful paint.
// A person taps what a frame shows, and the engine takes no input for a page before it has
// painted: a tap on a page still that fresh never reaches it.
inline const std::string kWhenPainted =
    "function whenPainted(done) {"
    " new PerformanceObserver(function (list, observer) {"
    "  if (list.getEntriesByName('first-contentful-paint').length > 0) {"
    "   observer.disconnect(); done(); }"
    " }).observe({type: 'paint', buffered: true}); }";

// A view on pages of the start host that a test writes itself, each with the barrier link, and
// the rep's taps on their elements, in the top frame or in a frame of the page's own origin.
class LinkPage : public ::testing::Test {
 protected:
  LinkPage() {
    window = openPlatformWebView(controller, opener, main, start.baseUrl() + "/links/start");
    view = window->find(QStringLiteral("platformWebEngineView"));
    probe = std::make_unique<WebPageProbe>(*window, view);
  }

  ~LinkPage() override {
    probe.reset();
    window.reset();
  }

  // Serves `body` (with the barrier link below it) as a page of its own and shows it; the page's
  // script says it is ready by calling ready(), which tells the test once the page has painted.
  bool show(const std::string& body) {
    const std::string path = "/links/page" + std::to_string(++pages);
    const std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
        "body { margin: 0; height: 700px; }"
        ".box { position: absolute; left: 10px; width: 200px; height: 28px; display: block;"
        " margin: 0; padding: 0; border: 0; font: 14px sans-serif; }"
        "</style><script>" + kWhenPainted +
        "function ready() {"
        " whenPainted(function () { document.title = 'ready ' + location.pathname; }); }"
        "</script></head><body>" + body +
        "<a id=\"barrier\" class=\"box\" style=\"top: 600px\" "
        "href=\"https://help.example.org/barrier\">barrier</a></body></html>";
    start.router().add("GET", path, [html](devserver::RouteContext& context)
                                         -> boost::asio::awaitable<void> {
      co_await context.respond(200, devserver::kHtml, html);
    });
    view->setProperty("url", QUrl(QString::fromStdString(start.baseUrl() + path)));
    // The title comes from the new page, once it says it is ready; nothing is asked of a page
    // that may be on its way out.
    return window->waitFor([&] {
      return view->property("title").toString() == QString::fromStdString("ready " + path);
    });
  }

  // Where the middle of the element `id` lies in the view; in the frame element `frame` of the
  // top page when one is named.
  std::optional<QPointF> middleOf(const std::string& id, const std::string& frame = "") {
    const QString document =
        frame.empty() ? QStringLiteral("document")
                      : QStringLiteral("document.getElementById('%1').contentDocument")
                            .arg(QString::fromStdString(frame));
    const auto xy = probe->evaluate(
        QStringLiteral("(function () {"
                       " const f = %1 ? document.getElementById(%1).getBoundingClientRect()"
                       "   : { left: 0, top: 0 };"
                       " const e = %2.getElementById('%3');"
                       " if (!e) return null;"
                       " const r = e.getBoundingClientRect();"
                       " return [f.left + r.left + r.width / 2, f.top + r.top + r.height / 2];"
                       " })()")
            .arg(frame.empty() ? QStringLiteral("null")
                               : QStringLiteral("'%1'").arg(QString::fromStdString(frame)),
                 document, QString::fromStdString(id)));
    const QVariantList point = xy.value_or(QVariant()).toList();
    if (point.size() != 2) return std::nullopt;
    return QPointF(point[0].toDouble(), point[1].toDouble());
  }

  // The rep taps the middle of the element `id` (in `frame`, when named).
  void tap(const std::string& id, const std::string& frame = "") {
    const auto point = middleOf(id, frame);
    if (!point) {
      ADD_FAILURE() << "no element " << id << " in " << (frame.empty() ? "the page" : frame);
      return;
    }
    window->click(view, *point);
  }

  // The rep touches the middle of the element `id` with a finger and lifts it, `times` times,
  // `apartMs` between one lift and the next touch (a double tap when close enough).
  void touch(const std::string& id, int times = 1, int apartMs = 0) {
    const auto point = middleOf(id);
    if (!point) {
      ADD_FAILURE() << "no element " << id << " in the page";
      return;
    }
    touchAt(*point, times, apartMs);
  }

  // The same at `point` in the view.
  void touchAt(QPointF point, int times = 1, int apartMs = 0) {
    testing::touchAt(*window, view, point, times, apartMs);
  }

  // The rep taps the barrier link: everything an earlier act set off has come to the controller
  // once the barrier has opened, since its report and navigation come after. What opened since
  // `opener.opened` was last cleared must be `expected`, then the barrier.
  void expectOpenedBeforeTheBarrier(std::vector<std::string> expected) {
    tap("barrier");
    expected.push_back("https://help.example.org/barrier");
    EXPECT_TRUE(window->waitFor([&] {
      return !opener.opened.empty() && opener.opened.back() == expected.back();
    }));
    window->pump();
    EXPECT_EQ(opener.opened, expected);
    opener.opened.clear();
  }

  devserver::DevServer start;
  engine::TestMainExecutor main;
  platform::FakeUrlOpener opener;
  PlatformWebViewController controller;
  std::unique_ptr<ScreenWindow> window;
  QQuickItem* view = nullptr;
  std::unique_ptr<WebPageProbe> probe;
  int pages = 0;
};

}  // namespace dz::ui::testing
