// The platform web view against the development server: the bearer token on the first request
// only, the same-host policy with the desktop's browser for other hosts, the loading and failed
// flags through a load, a failure and a reload, and the reload counter.
#include "ui/admin/platform_web_view.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "platform/url_opener.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/navigation_policy.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/admin/testing/web_test_main.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenOptions;
using testing::ScreenWindow;
using testing::WebPageProbe;

TEST(PlatformWebView, NavigationStaysOnTheStartHostAndTappedLinksElsewhereGoOutside) {
  const QUrl start(QStringLiteral("https://admin.example.com/auth/webview-session?next=/x"));
  const QUrl devStart(QStringLiteral("http://127.0.0.1:8123/auth/webview-session"));
  struct Case {
    const char* target;
    QUrl start;
    bool tapped;
    NavigationDecision decision;
  };
  using enum NavigationDecision;
  const Case cases[] = {
      {"https://admin.example.com/admin/commerce/reports", start, false, allow},
      {"https://admin.example.com:8443/other", start, true, allow},  // ports are not compared
      {"https://help.example.org/x", start, true, openExternally},
      {"https://help.example.org/x", start, false, cancel},  // script, redirect, form, frame
      {"https://shop.admin.example.com/", start, true, openExternally},  // a subdomain is another host
      {"http://admin.example.com/plain", start, true, openExternally},  // only https stays inside
      {"http://admin.example.com/plain", start, false, cancel},
      {"mailto:someone@example.com", start, true, cancel},
      {"data:text/html,hi", start, false, cancel},
      {"", start, true, cancel},
      // The development server: plain http on its loopback host stays inside, nothing else does.
      {"http://127.0.0.1:8123/admin/commerce/purchases", devStart, false, allow},
      {"http://127.0.0.2:8123/admin/commerce/purchases", devStart, true, openExternally},
      {"http://127.0.0.1/x", start, false, cancel},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(decideNavigation(QUrl(QString::fromLatin1(test.target)), test.start, test.tapped),
              test.decision)
        << test.target << (test.tapped ? " tapped" : "");
  }
}

class PlatformWebViewTest : public ::testing::Test {
 protected:
  // A controller on the development server's web-session address for `next`.
  void open(const std::string& next, std::function<std::optional<std::string>()> token,
            qint64 reloadToken = 0, bool enableDocumentScan = false) {
    PlatformWebViewController::Options options;
    options.url = QUrl(QString::fromStdString(server.baseUrl() +
                                              "/auth/webview-session?next=" + next));
    options.tokenProvider = [this, token]() -> boost::asio::awaitable<std::optional<std::string>> {
      ++tokenRequests;
      co_return token();
    };
    options.executor = main.executor();
    options.reloadToken = reloadToken;
    options.enableDocumentScan = enableDocumentScan;
    options.urlOpener = &opener;
    probe.reset();
    window.reset();  // the view goes before its controller
    controller = std::make_unique<PlatformWebViewController>();
    controller->configure(std::move(options));
    ScreenOptions screen;
    screen.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Admin/PlatformWebView.qml"));
    screen.prepareEngine = [](QQmlEngine& engine) { prepareAdminEngine(engine); };
    screen.initialProperties = {{"controller", QVariant::fromValue<QObject*>(controller.get())}};
    screen.pump = [this] { main.poll(); };
    window = std::make_unique<ScreenWindow>(screen);
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    view = window->find(QStringLiteral("platformWebEngineView"));
    probe = std::make_unique<WebPageProbe>(*window, view);
  }

  // The controller's first load has ended, and so has the engine's load of the page now shown:
  // a page a link or a script opened is whole (its own <title> parsed) before a probe sets the
  // title to read its answer.
  bool waitLoaded() {
    return window->waitFor(
        [this] { return !controller->isLoading() && !view->property("loading").toBool(); },
        std::chrono::seconds(30));
  }

  QString path() const { return view->property("url").toUrl().path(); }

  // Taps the middle of the page's element with id `elementId`, as a user would.
  void tap(const QString& elementId) {
    tapAt(QStringLiteral("(function () { const r = document.getElementById('%1')"
                         ".getBoundingClientRect(); return [r.left + r.width / 2, "
                         "r.top + r.height / 2]; })()")
              .arg(elementId));
  }

  // Taps the view at the point [x, y] (in the page's pixels) that `pointExpression` gives.
  void tapAt(const QString& pointExpression) {
    const auto middle = probe->evaluate(pointExpression);
    ASSERT_TRUE(middle.has_value());
    const QVariantList xy = middle->toList();
    ASSERT_EQ(xy.size(), 2);
    window->click(view, QPointF(xy[0].toDouble(), xy[1].toDouble()));
  }

  // Whatever a tap before could still set off has reached the controller once a later load of
  // the view has: the page's script loads the reports page.
  void settle() {
    probe->run("document.getElementById('reports-link').click()");
    ASSERT_TRUE(window->waitFor([this] { return path() == "/admin/commerce/reports"; }));
    ASSERT_TRUE(waitLoaded());
    window->pump();
  }

  std::vector<devserver::RecordedRequest> sessionRequests() {
    return server.recorder().matching("/auth/webview-session");
  }

  ~PlatformWebViewTest() override {
    probe.reset();
    window.reset();
  }

  devserver::DevServer server;
  engine::TestMainExecutor main;
  platform::FakeUrlOpener opener;
  int tokenRequests = 0;
  std::unique_ptr<PlatformWebViewController> controller;
  std::unique_ptr<ScreenWindow> window;
  QQuickItem* view = nullptr;
  std::unique_ptr<WebPageProbe> probe;
};

TEST_F(PlatformWebViewTest, TheFirstRequestCarriesTheBearerTokenAndLaterOnesDoNot) {
  open("/admin/commerce/reports", [] { return std::optional<std::string>("access-1"); });
  EXPECT_TRUE(controller->isLoading()) << "loading from the first frame";
  ASSERT_TRUE(waitLoaded());
  EXPECT_FALSE(controller->loadFailed());
  EXPECT_EQ(path(), "/admin/commerce/reports");
  EXPECT_EQ(probe->evaluate("document.querySelector('h1').textContent"), QVariant("التقارير"));

  const auto all = server.recorder().all();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].target, "/auth/webview-session?next=/admin/commerce/reports");
  EXPECT_EQ(all[0].header("Authorization"), "Bearer access-1");
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_FALSE(all[i].header("Authorization")) << all[i].target;
  }
  EXPECT_TRUE(server.recorder().matching("/admin/commerce/reports").at(0).header("Cookie"));
  EXPECT_EQ(tokenRequests, 1);
}

TEST_F(PlatformWebViewTest, WithoutATokenTheStartAddressIsStillAskedForAndAnEmptyOneIsSentAsIs) {
  open("/admin/commerce/reports", [] { return std::optional<std::string>(); });
  ASSERT_TRUE(waitLoaded());
  ASSERT_EQ(sessionRequests().size(), 1u);
  EXPECT_FALSE(sessionRequests()[0].header("Authorization"));
  EXPECT_FALSE(controller->loadFailed()) << "the platform's answer is shown as a page";
  EXPECT_EQ(probe->evaluate("document.querySelector('h1').textContent"),
            QVariant("تسجيل الدخول مطلوب"));

  server.recorder().clear();
  open("/admin/commerce/reports", [] { return std::optional<std::string>(""); });
  ASSERT_TRUE(waitLoaded());
  ASSERT_EQ(sessionRequests().size(), 1u);
  // "Bearer " on the wire; HTTP drops the trailing blank of a header value.
  EXPECT_EQ(sessionRequests()[0].header("Authorization"), "Bearer");
}

TEST_F(PlatformWebViewTest, ALinkToAnotherHostGoesToTheOpenerAndIsNotLoaded) {
  open("/admin/commerce/purchases", [] { return std::optional<std::string>("access-1"); });
  ASSERT_TRUE(waitLoaded());
  tap("help-link");
  ASSERT_TRUE(window->waitFor([this] { return !opener.opened.empty(); }));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://help.example.org/admin"});
  // A frame from another host is cancelled without opening anything: it stays blank, while a
  // frame of the start host asked for after it loads.
  probe->run("document.body.insertAdjacentHTML('beforeend', "
             "'<iframe id=\"foreign\" src=\"https://frame.example.net/\"></iframe>"
             "<iframe id=\"own\" src=\"/admin/commerce/reports\"></iframe>')");
  ASSERT_TRUE(window->waitFor([this] {
    return probe->evaluate("document.getElementById('own').contentDocument.querySelector('h1')"
                           ".textContent") == QVariant("التقارير");
  }));
  EXPECT_EQ(probe->evaluate("document.getElementById('foreign').contentWindow.location.href"),
            QVariant("about:blank"));
  EXPECT_EQ(opener.opened.size(), 1u);
  // A link on the start host loads inside.
  probe->run("document.getElementById('reports-link').click()");
  ASSERT_TRUE(window->waitFor([this] { return path() == "/admin/commerce/reports"; }));
  ASSERT_TRUE(waitLoaded());
  EXPECT_EQ(probe->evaluate("location.host"),
            QVariant(QString::fromStdString(server.baseUrl().substr(7))));
  EXPECT_EQ(opener.opened.size(), 1u);
  EXPECT_FALSE(controller->loadFailed());
}

// A page script's click on a link to another host is no tap: nothing opens outside, and the
// page stays; its click on a link of the start host still loads inside.
class ScriptNavigation : public PlatformWebViewTest {};

TEST_F(ScriptNavigation, AScriptsClickOnAForeignLinkOpensNothing) {
  open("/admin/commerce/purchases", [] { return std::optional<std::string>("access-1"); });
  ASSERT_TRUE(waitLoaded());
  probe->run("document.getElementById('help-link').click()");
  probe->run("document.getElementById('reports-link').click()");
  ASSERT_TRUE(window->waitFor([this] { return path() == "/admin/commerce/reports"; }));
  ASSERT_TRUE(waitLoaded());
  window->pump();
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(probe->evaluate("location.host"),
            QVariant(QString::fromStdString(server.baseUrl().substr(7))));
}

// A tap that led nowhere leaves nothing behind for the page's script: the tap on the page's
// heading, then the script's click on a foreign link at once, 0.2 s or 0.6 s later; a tap on an
// item lying over the view (the view never had it), then the script's click at once. None opens
// anything; the script's click on a link of the start host still loads inside. The rep's own
// tap on the foreign link, with the script clicking beside it, opens that link alone.
TEST_F(ScriptNavigation, ATapThatLedNowhereDoesNotLendItselfToAScriptsLaterClick) {
  struct Case {
    const char* name;
    bool coverTheView;
    const char* tapped;
    int scriptDelayMs;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"the heading, then a script at once", false, "heading", 0, {}},
      {"the heading, then a script 0.2 s later", false, "heading", 200, {}},
      {"the heading, then a script 0.6 s later", false, "heading", 600, {}},
      {"an item over the view, then a script at once", true, "help-link", 0, {}},
      {"the foreign link itself, and a script at once", false, "help-link", 0,
       {"https://help.example.org/admin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("/admin/commerce/purchases", [] { return std::optional<std::string>("access-1"); });
    ASSERT_TRUE(waitLoaded());
    probe->evaluate("document.querySelector('h1').id = 'heading'");
    std::unique_ptr<QObject> cover;
    if (c.coverTheView) {
      QQmlComponent component(&window->engine());
      component.setData("import QtQuick\nMouseArea { anchors.fill: parent }", QUrl());
      cover.reset(component.createWithInitialProperties({}));
      ASSERT_NE(cover.get(), nullptr) << component.errorString().toStdString();
      qobject_cast<QQuickItem*>(cover.get())->setParentItem(window->root());
    }
    tap(QString::fromLatin1(c.tapped));
    // A tap that opens something has done so before the script runs, as on the page the tap
    // comes first.
    if (!c.opened.empty()) {
      ASSERT_TRUE(window->waitFor([this] { return !opener.opened.empty(); }));
    }
    probe->run(QStringLiteral("setTimeout(function () {"
                              " document.getElementById('help-link').click();"
                              " document.getElementById('reports-link').click(); }, %1)")
                   .arg(c.scriptDelayMs));
    ASSERT_TRUE(window->waitFor([this] { return path() == "/admin/commerce/reports"; }));
    ASSERT_TRUE(waitLoaded());
    window->pump();
    EXPECT_EQ(opener.opened, c.opened);
    opener.opened.clear();
    cover.reset();
  }
}

// The web channel and the link tap report live in a script world of the app's own: a page's
// script that reports a link itself, by any way the page's world offers (the channel, the
// report's function, the transport, the console the app's report travels through), opens
// nothing, without a tap, or from its own listener of the rep's tap on the heading, at once or
// 0.2 s later. The rep's own tap on the foreign link afterwards opens that link, once; as the
// page's reports would travel the same way before it, a report that had got through would show
// first.
class PageScriptBridge : public PlatformWebViewTest {
 protected:
  // Defines window.__report(url) in the page: every way the page's own world might offer to
  // report a link tap; it sets window.__reported once it has tried.
  void defineHostileReport() {
    probe->run(QStringLiteral(
        "window.__reported = false;"
        "window.__report = function (url) {"
        "  try { if (window.__dzChannelObjects) window.__dzChannelObjects(function (objects) {"
        "    if (objects.linkTaps) objects.linkTaps.linkClicked(url); }); } catch (e) {}"
        "  try { if (window.__dzReportLinkTap) window.__dzReportLinkTap(url); } catch (e) {}"
        "  try { if (window.qt && window.qt.webChannelTransport) window.qt.webChannelTransport"
        "    .send(JSON.stringify({ type: 6, object: 'linkTaps', method: 'linkClicked',"
        "                           args: [url], id: 900 })); } catch (e) {}"
        "  console.log(url); console.log('linkTaps ' + url);"
        "  window.__reported = true;"
        "};"));
  }
};

TEST_F(PageScriptBridge, APageScriptsReportOpensNothingAndTheRepsTapStillOpensOnce) {
  struct Case {
    const char* name;
    bool tapTheHeading;  // else the script reports on its own, with no tap at all
    int delayMs;
  };
  const Case cases[] = {
      {"no tap, a report at once", false, 0},
      {"the page's listener of a tap on the heading, at once", true, 0},
      {"the page's listener of a tap on the heading, 0.2 s later", true, 200},
  };
  const QString grab = QStringLiteral("https://grab.example.net/steal");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("/admin/commerce/purchases", [] { return std::optional<std::string>("access-1"); });
    ASSERT_TRUE(waitLoaded());
    probe->evaluate("document.querySelector('h1').id = 'heading'");
    defineHostileReport();
    const QString report = QStringLiteral("setTimeout(function () { window.__report('%1'); }, %2)")
                               .arg(grab)
                               .arg(c.delayMs);
    if (c.tapTheHeading) {
      probe->run(QStringLiteral("document.getElementById('heading').addEventListener('click',"
                                " function () { %1; }, { once: true })")
                     .arg(report));
      tap(QStringLiteral("heading"));
    } else {
      probe->run(report);
    }
    ASSERT_TRUE(window->waitFor([this] { return probe->evaluate("window.__reported") == QVariant(true); }));
    tap(QStringLiteral("help-link"));
    ASSERT_TRUE(window->waitFor([this] { return !opener.opened.empty(); }));
    EXPECT_EQ(path(), "/admin/commerce/purchases");
    settle();
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://help.example.org/admin"});
    opener.opened.clear();
  }
}

// Nothing of the app is in the page's world: no channel, no transport, no report. With the
// document scan bridge the page's world holds its documented part alone: the flag and the
// page's two functions.
TEST_F(PageScriptBridge, ThePagesWorldHoldsNothingOfTheAppButTheScanBridgesPageFunctions) {
  for (const bool scan : {false, true}) {
    SCOPED_TRACE(scan ? "with the document scan bridge" : "without the document scan bridge");
    open("/admin/commerce/purchases", [] { return std::optional<std::string>("access-1"); }, 0,
         scan);
    ASSERT_TRUE(waitLoaded());
    // The type of each of the page's window properties `names` (a script array of names).
    const auto types = [this](const char* names) {
      std::vector<std::string> found;
      const QStringList read =
          probe
              ->evaluate(QStringLiteral("%1.map(function (name) { return typeof window[name]; })")
                             .arg(QLatin1String(names)))
              .value_or(QVariant())
              .toStringList();
      for (const QString& type : read) found.push_back(type.toStdString());
      return found;
    };
    using Types = std::vector<std::string>;
    EXPECT_EQ(types("['qt', 'QWebChannel', '__dzChannelObjects', '__dzReportLinkTap']"),
              Types({"undefined", "undefined", "undefined", "undefined"}));
    const std::string scanPart = scan ? "function" : "undefined";
    EXPECT_EQ(types("['__documentScanEnabled', '__fillScannedFile', '__openNativeFilePicker']"),
              Types({scan ? "boolean" : "undefined", scanPart, scanPart}));
  }
}

// A foreign link the rep taps inside a frame of the start host opens outside, once, and the
// frame stays on its page; a script's click on that link inside the frame opens nothing.
class FrameLinkTap : public PlatformWebViewTest {};

TEST_F(FrameLinkTap, AForeignLinkTappedInAFrameOfTheStartHostOpensOutsideOnce) {
  open("/admin/commerce/purchases", [] { return std::optional<std::string>("access-1"); });
  ASSERT_TRUE(waitLoaded());
  probe->run("document.body.insertAdjacentHTML('afterbegin', '<iframe id=\"own\" "
             "src=\"/admin/commerce/reports\" style=\"display:block;width:100%;height:600px;"
             "border:0\"></iframe>')");
  const QString frame = QStringLiteral("document.getElementById('own').contentDocument");
  ASSERT_TRUE(window->waitFor([&] {
    return probe->evaluate(frame + QStringLiteral(".readyState")) == QVariant("complete") &&
           probe->evaluate(frame + QStringLiteral(".getElementById('help-link') !== null")) ==
               QVariant(true);
  }));
  probe->run(frame + QStringLiteral(".getElementById('help-link').click()"));
  tapAt(QStringLiteral("(function () {"
                       " const f = document.getElementById('own').getBoundingClientRect();"
                       " const r = %1.getElementById('help-link').getBoundingClientRect();"
                       " return [f.left + r.left + r.width / 2, f.top + r.top + r.height / 2]; })()")
            .arg(frame));
  ASSERT_TRUE(window->waitFor([this] { return !opener.opened.empty(); }));
  EXPECT_EQ(probe->evaluate(frame + QStringLiteral(".location.pathname")),
            QVariant("/admin/commerce/reports"));
  settle();
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://help.example.org/admin"});
}

TEST_F(PlatformWebViewTest, AFailureShowsUntilAReloadAndTheReloadCounterAloneReloads) {
  server.faults().set("webview_session", devserver::Fault::dropStream, 1);
  open("/admin/commerce/settings", [] { return std::optional<std::string>("access-1"); }, 5);
  ASSERT_TRUE(window->waitFor([this] { return controller->loadFailed(); },
                              std::chrono::seconds(30)));
  EXPECT_FALSE(controller->isLoading());

  // The same counter changes nothing; a new value loads the start address with a new token.
  controller->setReloadToken(5);
  window->pump();
  EXPECT_TRUE(controller->loadFailed());
  EXPECT_EQ(tokenRequests, 1);
  controller->setReloadToken(6);
  EXPECT_TRUE(controller->isLoading());
  EXPECT_FALSE(controller->loadFailed());
  ASSERT_TRUE(waitLoaded());
  EXPECT_FALSE(controller->loadFailed());
  EXPECT_EQ(path(), "/admin/commerce/settings");
  EXPECT_EQ(tokenRequests, 2);
  const auto sessions = sessionRequests();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[1].header("Authorization"), "Bearer access-1");

  // A reload from a later page returns to the start page.
  probe->run("document.getElementById('reports-link').click()");
  ASSERT_TRUE(window->waitFor([this] { return path() == "/admin/commerce/reports"; }));
  controller->setReloadToken(7);
  ASSERT_TRUE(window->waitFor([this] { return path() == "/admin/commerce/settings"; }));
  ASSERT_TRUE(waitLoaded());
  EXPECT_EQ(sessionRequests().size(), 3u);
}

}  // namespace
}  // namespace dz::ui
