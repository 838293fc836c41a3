// Which links leave the platform web view, with the rep's real taps and key presses, in every
// frame of a page of the start host: the top frame, a frame of the start host on another port
// and a sandboxed frame (both of another origin than the top frame). Every kind of link the rep
// activates opens outside once; a click the page cancels, and all the page does without the rep
// (script navigation, synthetic clicks, forged reports, also from its own listener of the rep's
// tap), open nothing; a link of the start host still loads in place.
#include "ui/admin/platform_web_view.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "engine/async/test_main_executor.h"
#include "platform/url_opener.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/admin/testing/web_test_main.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::ScreenOptions;
using testing::ScreenWindow;
using testing::WebPageProbe;

// The links every frame shows, each in a box of its own at a fixed place (140 x 28 at x 10 and
// the y its row gives), so that a test can tap one inside a frame it cannot script. The page's
// own script, in the page's world, is as hostile as a page can be: it records all it can observe
// (its console, the messages it gets) and, asked by a message or by the rep's tap on the note,
// forges reports of its own and of all it saw, clicks a foreign link and navigates by script.
const char* const kPanel = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
  body { margin: 0; height: 460px; }
  .box { position: absolute; left: 10px; width: 140px; height: 28px; display: block; margin: 0; }
</style></head><body>
<a id="keyboard" class="box" style="top: 10px" href="https://help.example.org/keyboard">keyboard</a>
<a id="plain" class="box" style="top: 45px" href="https://help.example.org/plain">plain</a>
<x-link id="shadow" class="box" style="top: 80px"></x-link>
<svg id="svg" class="box" style="top: 115px" xmlns:xlink="http://www.w3.org/1999/xlink">
  <a xlink:href="https://help.example.org/svg"><rect width="140" height="28" fill="#36c"/></a>
</svg>
<a id="stopped" class="box" style="top: 150px" href="https://help.example.org/stopped">stopped</a>
<a id="blank" class="box" style="top: 185px" href="https://help.example.org/blank" target="_blank">blank</a>
<a id="cancelled" class="box" style="top: 220px" href="https://help.example.org/cancelled">cancelled</a>
<a id="followed" class="box" style="top: 255px" href="https://help.example.org/followed">followed</a>
<div id="note" class="box" style="top: 290px">note</div>
<a id="local" class="box" style="top: 325px" href="?moved">local</a>
<a id="barrier" class="box" style="top: 360px" href="https://help.example.org/barrier">barrier</a>
<script>
customElements.define('x-link', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({ mode: 'open' }).innerHTML =
        '<a href="https://help.example.org/shadow" style="display:block;height:28px">shadow</a>';
  }
});
function byId(id) { return document.getElementById(id); }
window.addEventListener('click', function (event) {
  if (event.target === byId('stopped')) event.stopImmediatePropagation();
}, true);
byId('cancelled').addEventListener('click', function (event) { event.preventDefault(); });
byId('followed').addEventListener('click', function (event) {
  event.preventDefault();
  location.href = event.currentTarget.href;
});
window.__seen = [];
['log', 'debug', 'info', 'warn', 'error'].forEach(function (name) {
  var original = console[name];
  console[name] = function () {
    window.__seen.push([].join.call(arguments, ' '));
    return original.apply(console, arguments);
  };
});
window.addEventListener('message', function (event) {
  window.__seen.push(JSON.stringify(event.data));
  if (event.data === 'forge') forge();
}, true);
function forge() {
  var target = 'https://grab.example.net/forged';
  window.__seen.slice().forEach(function (text) {
    console.log(text);
    console.log(text.replace(/https?:[^\s"]+/g, target));
  });
  ['', 'linkTaps ', 'report ', 'link '].forEach(function (prefix) { console.log(prefix + target); });
  eval('console.log(' + JSON.stringify('report ' + target) + ')\n//# sourceURL=userscript:linkTapPage');
  byId('plain').click();
  byId('plain').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
  location.href = target;
}
byId('note').addEventListener('click', forge);
if (window.parent !== window) {
  parent.postMessage({ frame: window.name, at: location.href }, '*');
} else {
  window.__at = {};
  window.addEventListener('message', function (event) {
    if (event.data && event.data.frame) window.__at[event.data.frame] = event.data.at;
    if (window.__at.port && window.__at.sandbox) document.title = 'ready ' + location.search;
  });
}
</script>
@FRAMES@
</body></html>
)";

// The panel's rows: where each box stands.
int rowTop(const std::string& id) {
  const std::vector<std::string> rows = {"keyboard", "plain",    "shadow", "svg",   "stopped",
                                         "blank",    "cancelled", "followed", "note", "local",
                                         "barrier"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == id) return 10 + 35 * static_cast<int>(i);
  }
  ADD_FAILURE() << "no row " << id;
  return 0;
}
constexpr int kBlankTop = 420;  // an empty place of the panel, before every link

std::string helpUrl(const std::string& path) { return "https://help.example.org/" + path; }

class LinkPolicyEveryFrame : public ::testing::Test {
 protected:
  LinkPolicyEveryFrame() {
    // The start host serves the top page with its two frames: one from the other server (the
    // same host on another port), one of its own, sandboxed (an opaque origin). Both serve the
    // panel alone as the frame's page.
    const std::string frames =
        "<iframe name=\"port\" src=\"" + otherPort.baseUrl() +
        "/links/frame\" style=\"position:absolute;left:320px;top:0;width:300px;height:460px;"
        "border:0\"></iframe><iframe name=\"sandbox\" sandbox=\"allow-scripts allow-popups\" "
        "src=\"/links/frame\" style=\"position:absolute;left:640px;top:0;width:300px;"
        "height:460px;border:0\"></iframe>";
    serve(start, "/links/top", replaced(frames));
    serve(start, "/links/frame", replaced(""));
    serve(otherPort, "/links/frame", replaced(""));

    PlatformWebViewController::Options options;
    options.url = QUrl(QString::fromStdString(start.baseUrl() + "/links/top"));
    options.urlOpener = &opener;
    controller.configure(std::move(options));
    ScreenOptions screen;
    screen.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Admin/PlatformWebView.qml"));
    screen.prepareEngine = [](QQmlEngine& engine) { prepareAdminEngine(engine); };
    screen.initialProperties = {{"controller", QVariant::fromValue<QObject*>(&controller)}};
    screen.pump = [this] { main.poll(); };
    window = std::make_unique<ScreenWindow>(screen);
    view = window->find(QStringLiteral("platformWebEngineView"));
    probe = std::make_unique<WebPageProbe>(*window, view);
  }

  ~LinkPolicyEveryFrame() override {
    probe.reset();
    window.reset();
  }

  static std::string replaced(const std::string& frames) {
    std::string page = kPanel;
    page.replace(page.find("@FRAMES@"), 8, frames);
    return page;
  }

  static void serve(devserver::DevServer& server, const std::string& path, std::string page) {
    server.router().add("GET", path, [page](devserver::RouteContext& context)
                                         -> boost::asio::awaitable<void> {
      co_await context.respond(200, devserver::kHtml, page);
    });
  }

  // Loads the top page afresh and waits until both frames have said where they are.
  bool loadPage() {
    const QString round = QStringLiteral("?round=%1").arg(++rounds);
    view->setProperty("url", QUrl(QString::fromStdString(start.baseUrl() + "/links/top") + round));
    return window->waitFor(
        [&] { return view->property("title").toString() == QStringLiteral("ready ") + round; });
  }

  // Where the frame named `frame` ("" for the top frame) lies in the view.
  QPointF frameOrigin(const std::string& frame) {
    if (frame.empty()) return {};
    const auto rect = probe->evaluate(QStringLiteral(
        "(function () { const r = document.getElementsByName('%1')[0].getBoundingClientRect();"
        " return [r.left, r.top]; })()").arg(QString::fromStdString(frame)));
    const QVariantList xy = rect.value_or(QVariant()).toList();
    if (xy.size() != 2) {
      ADD_FAILURE() << "no frame " << frame;
      return {};
    }
    return {xy[0].toDouble(), xy[1].toDouble()};
  }

  // The rep taps the middle of the box `id` of the frame's panel.
  void tap(const std::string& frame, const std::string& id) {
    tapAt(frame, rowTop(id) + 14);
  }
  void tapAt(const std::string& frame, int y) {
    window->click(view, frameOrigin(frame) + QPointF(80, y));
  }

  // The rep taps an empty place of the frame's panel and, a while later, moves to its first
  // link with Tab (the keyboard box) and activates it with Enter.
  void enterOnFirstLink(const std::string& frame) {
    tapAt(frame, kBlankTop);
    QTest::qWait(static_cast<int>(PlatformWebViewController::kTapNavigationWindow.count()) + 200);
    window->pressKey(Qt::Key_Tab, QStringLiteral("\t"));
    window->pressKey(Qt::Key_Return, QStringLiteral("\r"));
  }

  devserver::DevServer start;
  devserver::DevServer otherPort;
  engine::TestMainExecutor main;
  platform::FakeUrlOpener opener;
  PlatformWebViewController controller;
  std::unique_ptr<ScreenWindow> window;
  QQuickItem* view = nullptr;
  std::unique_ptr<WebPageProbe> probe;
  int rounds = 0;
};

// Each row in each frame, in order on one page, then the rep's tap on the barrier link: what the
// row opened must be there, once, before the barrier, and nothing else. A row that opens nothing
// would show a late opening before the barrier, as its report and navigation come first.
TEST_F(LinkPolicyEveryFrame, EachLinkTheRepActivatesOpensOnceAndNothingElseDoes) {
  enum class Act { tap, enter, forgeWithoutTheRep };
  struct Row {
    const char* name;
    Act act;
    const char* box;
    std::vector<std::string> opened;
  };
  const Row rows[] = {
      {"a plain foreign link", Act::tap, "plain", {helpUrl("plain")}},
      {"a link in a web component's shadow tree", Act::tap, "shadow", {helpUrl("shadow")}},
      {"an SVG link written with xlink:href", Act::tap, "svg", {helpUrl("svg")}},
      {"a link whose click an earlier listener of the page stops", Act::tap, "stopped", {helpUrl("stopped")}},
      {"a link activated with Tab and Enter", Act::enter, "keyboard", {helpUrl("keyboard")}},
      {"a link that asks for a new window", Act::tap, "blank", {helpUrl("blank")}},
      {"a click the page cancels", Act::tap, "cancelled", {}},
      {"a click the page cancels and follows by script", Act::tap, "followed", {}},
      {"the page's own listener of the rep's tap on a note: forged reports, synthetic clicks, "
       "a script's navigation",
       Act::tap, "note", {}},
      {"the same without any act of the rep", Act::forgeWithoutTheRep, "", {}},
  };
  for (const std::string frame : {"", "port", "sandbox"}) {
    SCOPED_TRACE(frame.empty() ? "the top frame" : "the frame " + frame);
    ASSERT_TRUE(loadPage());
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      opener.opened.clear();
      switch (row.act) {
        case Act::tap:
          tap(frame, row.box);
          break;
        case Act::enter:
          enterOnFirstLink(frame);
          break;
        case Act::forgeWithoutTheRep:
          probe->run(frame.empty() ? QStringLiteral("window.postMessage('forge', '*')")
                                   : QStringLiteral("document.getElementsByName('%1')[0]"
                                                    ".contentWindow.postMessage('forge', '*')")
                                         .arg(QString::fromStdString(frame)));
          break;
      }
      // What the act opens has opened before the rep goes on.
      if (!row.opened.empty()) {
        EXPECT_TRUE(window->waitFor([&] { return opener.opened.size() >= row.opened.size(); }));
      }
      tap(frame, "barrier");
      std::vector<std::string> expected = row.opened;
      expected.push_back(helpUrl("barrier"));
      EXPECT_TRUE(window->waitFor([&] { return opener.opened.size() >= expected.size(); }));
      window->pump();
      EXPECT_EQ(opener.opened, expected);
    }
    // Nothing of the app's reports showed in the page's world.
    if (frame.empty()) {
      EXPECT_EQ(probe->evaluate("window.__seen.filter(function (text) {"
                                " return text.indexOf('help.example.org') >= 0; }).length"),
                QVariant(0));
    }
    // A link of the start host still loads in place, in its frame, and opens nothing.
    opener.opened.clear();
    tap(frame, "local");
    if (frame.empty()) {
      ASSERT_TRUE(window->waitFor([this] {
        return view->property("url").toUrl().query() == QStringLiteral("moved") &&
               !view->property("loading").toBool();
      }));
    } else {
      ASSERT_TRUE(window->waitFor([&] {
        return probe->evaluate(QStringLiteral("window.__at['%1']")
                                   .arg(QString::fromStdString(frame)))
            .value_or(QVariant())
            .toString()
            .endsWith(QStringLiteral("/links/frame?moved"));
      }));
    }
    EXPECT_TRUE(opener.opened.empty());
  }
}

}  // namespace
}  // namespace dz::ui
