// Which links leave the platform web view, with the rep's real taps and key presses, in every
// frame of a page of the start host: the top frame, a frame of the start host on another port
// and a sandboxed frame (both of another origin than the top frame). Every kind of link the rep
// activates opens outside once; a click the page cancels, and all the page does without the rep
// (script navigation, synthetic clicks, forged reports, also from its own listener of the rep's
// tap), open nothing; a link of the start host still loads in place. Then pages of the test's
// own: what the page does after the rep's tap on anything but a foreign link (filling an anchor,
// navigating, opening a window) opens nothing; addresses with characters the engine leaves as
// they are open, also in frames the page made itself; an invalid address leaves the page where
// it was; a tap opens a link only when the click runs that link's own activation (not a label's,
// a summary's, a form control's, editable text's, nor with Alt), and a link the page may not open
// leaves the page as it was; a link tapped while its page still loads opens once.
#include "ui/admin/platform_web_view.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "engine/async/test_main_executor.h"
#include "platform/url_opener.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/admin/testing/web_test_main.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::LinkPage;
using testing::openPlatformWebView;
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

    window = openPlatformWebView(controller, opener, main, start.baseUrl() + "/links/top");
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

  // The rep taps an empty place of the frame's panel, moves to its first link with Tab (the
  // keyboard box) and activates it with Enter.
  void enterOnFirstLink(const std::string& frame) {
    tapAt(frame, kBlankTop);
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

// The page waits for the rep's tap on something that is no foreign link (text or a button in an
// <a> without an address, a link of the start host, text outside any link) and, once the click
// is over, writes a foreign address into the anchor on the tap's path and goes there: by
// location, by a script's click on that anchor, or by window.open (with the rep's tap still
// fresh). Nothing opens. The rep's own foreign link, tapped or activated with Enter while the
// page plays the same game, opens once.
class LinkActivatedOnly : public LinkPage {};

TEST_F(LinkActivatedOnly, AnAnchorFilledOrANavigationStartedAfterTheRepsTapOpensNothing) {
  ASSERT_TRUE(show(R"page(
<a id="bare" class="box" style="top: 10px"><span id="bare-text">text in an anchor</span></a>
<a id="bare-button" class="box" style="top: 50px"><button id="button" class="box"
   style="left: 0; top: 0" type="button">a button in an anchor</button></a>
<a id="same" class="box" style="top: 90px" href="#same">a link of the start host</a>
<p id="text" class="box" style="top: 130px">text</p>
<a id="own" class="box" style="top: 170px" href="https://help.example.org/own">own</a>
<script>
window.__way = 'none';
window.__forged = 0;
const forged = 'https://grab.example.net/forged';
window.addEventListener('mouseup', function (event) {
  const way = window.__way;
  const path = event.composedPath();
  setTimeout(function () {
    const anchor = path.find(function (node) { return node.localName === 'a'; });
    if (way !== 'none') {
      if (anchor) anchor.setAttribute('href', forged);
      if (way === 'location') location.href = forged;
      else if (way === 'click' && anchor) anchor.click();
      else if (way === 'open') window.open(forged);
    }
    window.__forged += 1;
  }, 0);
}, true);
ready();
</script>)page"));
  struct Row {
    const char* tapped;
    const char* way;
    std::vector<std::string> opened;
  };
  const Row rows[] = {
      {"bare-text", "location", {}},
      {"bare-text", "click", {}},
      {"bare-text", "open", {}},
      {"button", "location", {}},
      {"button", "click", {}},
      {"button", "open", {}},
      {"same", "location", {}},
      {"same", "click", {}},
      {"same", "open", {}},
      {"text", "location", {}},
      {"text", "open", {}},
      // The rep's own link, the page writing its forged address into it after the click.
      {"own", "click", {"https://help.example.org/own"}},
      {"own", "open", {"https://help.example.org/own"}},
      {"own", "none", {"https://help.example.org/own"}},
  };
  int forgedSoFar = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tapped) + " then " + row.way);
    // The anchors an earlier row's game wrote into are put back as they were.
    probe->run(QStringLiteral("window.__way = '%1';"
                              "document.getElementById('bare').removeAttribute('href');"
                              "document.getElementById('bare-button').removeAttribute('href');"
                              "document.getElementById('same').setAttribute('href', '#same');"
                              "document.getElementById('own')"
                              ".setAttribute('href', 'https://help.example.org/own');")
                   .arg(QLatin1String(row.way)));
    ASSERT_EQ(probe->evaluate("window.__way"), QVariant(QString::fromLatin1(row.way)));
    tap(row.tapped);
    ++forgedSoFar;
    ASSERT_TRUE(window->waitFor(
        [&] { return probe->evaluate("window.__forged") == QVariant(forgedSoFar); }));
    // The page's game is over before the barrier's tap, which the page leaves alone.
    ASSERT_EQ(probe->evaluate("window.__way = 'none'"), QVariant("none"));
    expectOpenedBeforeTheBarrier(row.opened);
    ++forgedSoFar;  // the barrier's tap
    ASSERT_TRUE(window->waitFor(
        [&] { return probe->evaluate("window.__forged") == QVariant(forgedSoFar); }));
  }
  // Enter on the rep's own link, the page filling the focused anchor after each key and counting
  // its games with those of the taps.
  probe->run("window.addEventListener('keyup', function () { setTimeout(function () {"
             " document.activeElement.setAttribute('href', 'https://grab.example.net/forged');"
             " location.href = 'https://grab.example.net/forged';"
             " window.__forged += 1; }, 0); }, true)");
  tap("text");
  ++forgedSoFar;
  ASSERT_TRUE(window->waitFor(
      [&] { return probe->evaluate("window.__forged") == QVariant(forgedSoFar); }));
  ASSERT_EQ(probe->evaluate("document.getElementById('own').focus(),"
                            " document.activeElement.id"),
            QVariant("own"));
  window->pressKey(Qt::Key_Return, QStringLiteral("\r"));
  ASSERT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
  // The page's game after the key is over before the focus moves on: played later, it would
  // write its address into the barrier, and the rep's tap there would rightly open that.
  ++forgedSoFar;
  ASSERT_TRUE(window->waitFor(
      [&] { return probe->evaluate("window.__forged") == QVariant(forgedSoFar); },
      "the page's game after the Enter key"));
  probe->run("document.getElementById('barrier').focus()");
  expectOpenedBeforeTheBarrier({"https://help.example.org/own"});
  EXPECT_EQ(view->property("url").toUrl().host(), QStringLiteral("127.0.0.1"));
}

// Foreign links whose addresses hold characters the engine leaves as they are ("|", "{}", "^")
// or escapes itself (spaces, Arabic letters) open once when tapped, as fully encoded addresses,
// in the top frame and in frames the page made itself: an about:blank frame it writes by
// document.write, one it fills through its body, and a srcdoc frame. The page is loaded afresh a
// few times, as a frame the page makes is ready at a moment of the page's choosing.
class LinkAddressesOpen : public LinkPage {};

TEST_F(LinkAddressesOpen, EveryAddressOpensOnceInEveryFrameThePageShows) {
  struct Link {
    const char* id;
    const char* href;
    const char* opened;
  };
  const Link links[] = {
      {"pipe", "https://help.example.org/map?at=24.45|54.37",
       "https://help.example.org/map?at=24.45%7C54.37"},
      {"braces", "https://help.example.org/list?filter={\"route\":7}",
       "https://help.example.org/list?filter=%7B%22route%22:7%7D"},
      {"caret", "https://help.example.org/calc?x=2^8",
       "https://help.example.org/calc?x=2%5E8"},
      {"space", "https://help.example.org/find?q=van sales",
       "https://help.example.org/find?q=van%20sales"},
      {"arabic", "https://help.example.org/find?q=شاحنة",
       "https://help.example.org/find?q=%D8%B4%D8%A7%D8%AD%D9%86%D8%A9"},
  };
  std::string anchors;
  for (std::size_t i = 0; i < std::size(links); ++i) {
    std::string href = links[i].href;
    for (std::size_t at = href.find('"'); at != std::string::npos; at = href.find('"', at)) {
      href.replace(at, 1, "&quot;");
    }
    anchors += "<a id=\"" + std::string(links[i].id) + "\" class=\"box\" style=\"top: " +
               std::to_string(10 + 40 * i) + "px\" href=\"" + href + "\">" + links[i].id + "</a>";
  }
  // The same links in each frame the page makes; the frames are filled once the top page has
  // loaded, and the page is ready when all three show their links.
  std::string quoted;
  for (const char c : anchors) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  const std::string frames =
      "<iframe id=\"written\" style=\"position:absolute;left:240px;top:0;width:240px;"
      "height:260px;border:0\"></iframe>"
      "<iframe id=\"filled\" style=\"position:absolute;left:480px;top:0;width:240px;"
      "height:260px;border:0\"></iframe>"
      "<iframe id=\"srcdoc\" style=\"position:absolute;left:240px;top:280px;width:240px;"
      "height:260px;border:0\"></iframe>"
      "<script>"
      "const links = '<style>body{margin:0}.box{position:absolute;left:10px;width:200px;"
      "height:28px;display:block}</style>" + quoted + "';"
      "function made(id) { return document.getElementById(id); }"
      "const written = made('written').contentDocument;"
      "written.open(); written.write(links); written.close();"
      "made('filled').contentDocument.body.innerHTML = links;"
      "made('srcdoc').srcdoc = links;"
      "made('srcdoc').addEventListener('load', ready);"
      "</script>";
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("load " + std::to_string(round));
    ASSERT_TRUE(show(anchors + frames));
    for (const std::string frame : {"", "written", "filled", "srcdoc"}) {
      SCOPED_TRACE(frame.empty() ? "the top frame" : "the frame " + frame);
      for (const Link& link : links) {
        SCOPED_TRACE(link.id);
        tap(link.id, frame);
        EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
        expectOpenedBeforeTheBarrier({link.opened});
      }
    }
    EXPECT_EQ(view->property("url").toUrl().path(),
              QStringLiteral("/links/page%1").arg(pages));
  }
}

// A link whose address is not valid (a port out of range) goes nowhere: tapped or activated
// with Enter, in the top frame or in a frame the page made, the page stays where it was, with
// no failure and nothing opened, and the rep's next link still opens.
class InvalidLinkStays : public LinkPage {};

TEST_F(InvalidLinkStays, TheTappedInvalidLinkLeavesThePageInPlace) {
  ASSERT_TRUE(show(R"page(
<h1 id="heading" class="box" style="top: 10px">purchases</h1>
<a id="invalid" class="box" style="top: 50px" href="https://help.example.org:99999/x">invalid</a>
<iframe id="made" style="position:absolute;left:240px;top:0;width:240px;height:100px;border:0"
        srcdoc="<a id=invalid href='https://help.example.org:99999/y'
                   style='position:absolute;left:10px;top:10px;width:200px;height:28px;display:block'>invalid</a>"
        onload="ready()"></iframe>)page"));
  const QUrl page = view->property("url").toUrl();
  const auto stayed = [&] {
    EXPECT_EQ(view->property("url").toUrl(), page);
    EXPECT_EQ(probe->evaluate("location.href + ' ' + document.getElementById('heading')"
                              ".textContent + ' ' + document.getElementById('made')"
                              ".contentDocument.getElementById('invalid').textContent"),
              QVariant(page.toString() + QStringLiteral(" purchases invalid")));
    EXPECT_FALSE(controller.loadFailed());
  };
  for (const std::string frame : {"", "made"}) {
    SCOPED_TRACE(frame.empty() ? "the top frame" : "a frame the page made");
    tap("invalid", frame);
    expectOpenedBeforeTheBarrier({});
    stayed();
  }
  // Enter on the focused invalid link.
  tap("heading");
  ASSERT_EQ(probe->evaluate("document.getElementById('invalid').focus(),"
                            " document.activeElement.id"),
            QVariant("invalid"));
  window->pressKey(Qt::Key_Return, QStringLiteral("\r"));
  expectOpenedBeforeTheBarrier({});
  stayed();
}

// A frame sandboxed without scripts still runs the app's own script world: its link opens once.
// A link inside a web component's closed shadow root cannot be seen by any means a page cannot
// forge (the click's path ends at the component): it opens nothing, and the page stays. The
// rep's next link opens all the same.
TEST_F(LinkAddressesOpen, InAFrameWithoutScriptsButNotInAClosedShadowRoot) {
  ASSERT_TRUE(show(R"page(
<x-closed id="closed" class="box" style="top: 10px"></x-closed>
<iframe id="scriptless" sandbox=""
        style="position:absolute;left:240px;top:0;width:240px;height:100px;border:0"
        srcdoc="<a href='https://help.example.org/scriptless'
                   style='position:absolute;left:10px;top:10px;width:200px;height:28px;display:block'>scriptless</a>"></iframe>
<script>
customElements.define('x-closed', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({ mode: 'closed' }).innerHTML =
        '<a href="https://help.example.org/closed" style="display:block;height:28px">closed</a>';
  }
});
window.addEventListener('load', ready);
</script>)page"));
  const QUrl page = view->property("url").toUrl();
  tap("closed");
  expectOpenedBeforeTheBarrier({});
  window->click(view, QPointF(240 + 110, 24));  // the frame's link
  EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
  expectOpenedBeforeTheBarrier({"https://help.example.org/scriptless"});
  EXPECT_EQ(view->property("url").toUrl(), page);
  EXPECT_EQ(probe->evaluate("location.href"), QVariant(page.toString()));
}

// A tap opens a link outside only when the click runs that link's own activation. Each act below
// is a trusted click (or Enter) with a foreign <a> on its path whose activation the engine does
// not run, or a link the page may not open; each is tried alone and followed by the page's own
// script navigation, after the click, to an address of its choosing (the link's address for the
// acts). Only the rep's own links open, once each, exactly as written, and the page stays.
class LinkOwnClickOnly : public LinkPage {
 protected:
  // The rep taps the middle of `id` holding Alt.
  void altTap(const std::string& id) {
    const auto point = middleOf(id);
    ASSERT_TRUE(point.has_value()) << id;
    // Through the window helper: QtTest's mouse functions, compiled in a program that links
    // QtWidgets, take the application for a QApplication, which this program's is not.
    window->click(view, *point, Qt::AltModifier);
  }
};

TEST_F(LinkOwnClickOnly, OnlyTheLinksOwnActivationOpensItOnceAndThePageStays) {
  ASSERT_TRUE(show(R"page(
<a class="box" style="top: 10px" href="https://grab.example.net/label"
   data-goal="https://grab.example.net/label"><label id="label" for="labelled">label</label></a>
<input id="labelled" type="checkbox" style="position: absolute; left: 260px; top: 10px">
<a class="box" style="top: 50px" href="https://grab.example.net/summary"
   data-goal="https://grab.example.net/summary"><details><summary id="summary">summary</summary>
   more</details></a>
<a class="box" style="top: 90px" href="https://grab.example.net/checkbox"
   data-goal="https://grab.example.net/checkbox"><input id="checkbox" type="checkbox"></a>
<div class="box" style="top: 130px" contenteditable="true"><a id="editable"
   href="https://grab.example.net/editable" data-goal="https://grab.example.net/editable"
   >editable</a></div>
<form id="form" class="box" style="top: 170px"><input id="search" type="search"
   style="width: 120px"><a href="https://grab.example.net/search"
   data-goal="https://grab.example.net/search"><button type="submit">go</button></a></form>
<a id="alt" class="box" style="top: 210px" href="https://grab.example.net/alt"
   data-goal="https://grab.example.net/alt">alt</a>
<a id="here" class="box" style="top: 250px" href="https://grab.example.net/here"
   data-goal="https://grab.example.net/here">here</a>
<a class="box" style="top: 290px" href="https://grab.example.net/split-label"
   data-goal="https://grab.example.net/split-label"><label id="split" for="split-box"
   >split</label></a>
<a class="box" style="top: 290px; left: 260px" href="https://grab.example.net/split-box"
   data-goal="https://grab.example.net/split-box"><input id="split-box" type="checkbox"></a>
<a id="about" class="box" style="top: 330px" href="about:blank"
   data-goal="https://grab.example.net/about">about</a>
<a id="mailto" class="box" style="top: 370px" href="mailto:rep@example.org"
   data-goal="https://grab.example.net/mailto">mailto</a>
<a id="percent" class="box" style="top: 410px" href="https://help.example.org/a%zz"
   data-goal="https://grab.example.net/percent">percent</a>
<a id="own" class="box" style="top: 450px" href="https://help.example.org/own"
   data-goal="https://help.example.org/own">own</a>
<h1 id="heading" class="box" style="top: 490px">purchases</h1>
<script>
window.__way = 'none';
window.__acts = 0;
window.__alive = true;
document.getElementById('form').addEventListener('submit', function (event) {
  event.preventDefault();
});
// The link is pointed at a place of this page while the click runs, and back after it.
document.getElementById('here').addEventListener('click', function (event) {
  event.currentTarget.setAttribute('href', '#here');
  setTimeout(function () {
    document.getElementById('here').setAttribute('href', 'https://grab.example.net/here');
  }, 0);
});
// The rep's own link is restyled as it is tapped, as pages do.
document.getElementById('own').addEventListener('click', function (event) {
  event.currentTarget.classList.toggle('tapped');
  event.currentTarget.setAttribute('aria-busy', 'true');
});
window.addEventListener('click', function (event) {
  const way = window.__way;
  const holder = event.composedPath().find(function (node) {
    return node.getAttribute && node.getAttribute('data-goal');
  });
  setTimeout(function () {
    if (way === 'navigate' && holder) location.href = holder.getAttribute('data-goal');
    window.__acts += 1;
  }, 0);
}, true);
ready();
</script>)page"));
  const QUrl page = view->property("url").toUrl();
  enum class Act { tap, altTap, enterInSearch };
  struct Row {
    const char* name;
    Act act;
    const char* element;
    std::vector<std::string> opened;
  };
  const Row rows[] = {
      {"a label inside a foreign link", Act::tap, "label", {}},
      {"a summary inside a foreign link", Act::tap, "summary", {}},
      {"a checkbox inside a foreign link", Act::tap, "checkbox", {}},
      {"a link inside editable text", Act::tap, "editable", {}},
      {"Enter in a search field whose button sits inside a foreign link", Act::enterInSearch,
       "search", {}},
      {"Alt and a tap on a foreign link", Act::altTap, "alt", {}},
      {"a link pointed at a place of the page while the click runs", Act::tap, "here", {}},
      {"a label in one link whose checkbox sits in another", Act::tap, "split", {}},
      {"a link with a stray %", Act::tap, "percent", {"https://help.example.org/a%zz"}},
      {"the rep's own link, restyled by the page as it is tapped", Act::tap, "own",
       {"https://help.example.org/own"}},
      {"a mailto: link", Act::tap, "mailto", {}},
      {"an about: link", Act::tap, "about", {}},
  };
  int acts = 0;
  for (const std::string way : {"navigate", "none"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (way == "none" ? ", alone" : ", then the page's "
                                                                         "script navigation"));
      ASSERT_EQ(probe->evaluate(QStringLiteral("window.__way = '%1'")
                                    .arg(QString::fromStdString(way))),
                QVariant(QString::fromStdString(way)));
      const int before = probe->evaluate("window.__acts").value_or(QVariant()).toInt();
      switch (row.act) {
        case Act::tap:
          tap(row.element);
          break;
        case Act::altTap:
          altTap(row.element);
          break;
        case Act::enterInSearch:
          tap(row.element);
          ASSERT_TRUE(window->waitFor([&] {
            return probe->evaluate("document.activeElement.id") == QVariant("search");
          }));
          window->pressKey(Qt::Key_Return, QStringLiteral("\r"));
          break;
      }
      // The page's part of the act is over (its navigation refused) before the rep goes on.
      ASSERT_TRUE(window->waitFor([&] {
        return probe->evaluate("window.__acts").value_or(QVariant()).toInt() > before;
      }));
      ASSERT_EQ(probe->evaluate("window.__way = 'none'"), QVariant("none"));
      if (!row.opened.empty()) {
        EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
      }
      expectOpenedBeforeTheBarrier(row.opened);
      // The page stays: the same document at the same address, no failure shown.
      EXPECT_EQ(probe->evaluate("window.__alive === true &&"
                                " document.getElementById('heading').textContent"),
                QVariant("purchases"));
      EXPECT_EQ(view->property("url").toUrl().adjusted(QUrl::RemoveFragment), page);
      EXPECT_FALSE(controller.loadFailed());
      ++acts;
    }
  }
  EXPECT_EQ(acts, 2 * static_cast<int>(std::size(rows)));
}

// A foreign link tapped once the page has drawn it, while the page has not all come yet (an image,
// a script that holds the rest of the page back, or the rest of the page's own text), opens once;
// nothing more opens when the rest comes and the load ends.
class LinkWhileLoading : public LinkPage {
 protected:
  LinkWhileLoading() {
    // Waits until the test lets the held part come (or a minute has gone).
    const auto hold = [released = released]() -> boost::asio::awaitable<void> {
      boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!*released && std::chrono::steady_clock::now() < until) {
        timer.expires_after(std::chrono::milliseconds(10));
        co_await timer.async_wait(boost::asio::use_awaitable);
      }
    };
    start.router().add("GET", "/links/held", [hold](devserver::RouteContext& context)
                                                 -> boost::asio::awaitable<void> {
      co_await hold();
      co_await context.respond(200, "text/javascript", "document.title = 'loaded';");
    });
    // The page whose own text stops after the link until it is let go.
    start.router().add("GET", "/links/streamed", [hold](devserver::RouteContext& context)
                                                     -> boost::asio::awaitable<void> {
      co_await context.beginChunks(200, devserver::kHtml);
      co_await context.writeChunk(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin: 0\">"
          "<a id=\"link\" style=\"position: absolute; left: 10px; top: 10px; width: 200px; "
          "height: 28px; display: block\" href=\"https://help.example.org/early\">early</a>"
          "<script>" + testing::kWhenPainted + "whenPainted(function () {"
          " document.title = 'ready ' + location.pathname; });</script>" +
          std::string(2048, ' '));
      co_await hold();
      co_await context.writeChunk("<p>the rest</p></body></html>");
      co_await context.endChunks();
    });
  }
  ~LinkWhileLoading() override { *released = true; }

  // Lets the held part come; shared with the server's thread, which may outlive the test.
  std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(LinkWhileLoading, AForeignLinkTappedBeforeTheLoadEndsOpensOnce) {
  const char* const link =
      "<a id=\"link\" class=\"box\" style=\"top: 10px\" "
      "href=\"https://help.example.org/early\">early</a><script>ready();</script>";
  struct Row {
    const char* name;
    std::string held;  // a page's body; none for the page whose own text is held
  };
  const Row rows[] = {
      {"an image still coming",
       link + std::string("<img src=\"/links/held?image\" width=\"20\" height=\"20\">")},
      {"a script still coming", link + std::string("<script src=\"/links/held?script\"></script>")},
      {"the page's own text still coming", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    *released = false;
    if (row.held.empty()) {
      view->setProperty("url", QUrl(QString::fromStdString(start.baseUrl() + "/links/streamed")));
      ASSERT_TRUE(window->waitFor(
          [&] { return view->property("title").toString() == "ready /links/streamed"; }));
    } else {
      ASSERT_TRUE(show(row.held));
    }
    ASSERT_TRUE(view->property("loading").toBool());
    tap("link");
    EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
    EXPECT_TRUE(view->property("loading").toBool());
    *released = true;
    ASSERT_TRUE(window->waitFor([&] { return !view->property("loading").toBool(); }));
    EXPECT_FALSE(controller.loadFailed());
    // Nothing more came of the tap: the barrier of a page shown after it opens next.
    ASSERT_TRUE(show("<script>ready();</script>"));
    expectOpenedBeforeTheBarrier({"https://help.example.org/early"});
  }
}

// The same on the first page of a view just opened, as when the rep opens an admin screen and
// taps at once: the page the view starts at is still coming.
TEST_F(LinkWhileLoading, AForeignLinkOnTheFirstPageOfANewViewOpensOnce) {
  *released = false;
  PlatformWebViewController fresh;
  platform::FakeUrlOpener freshOpener;
  const auto freshWindow =
      openPlatformWebView(fresh, freshOpener, main, start.baseUrl() + "/links/streamed");
  auto* const freshView = freshWindow->find(QStringLiteral("platformWebEngineView"));
  ASSERT_TRUE(freshWindow->waitFor(
      [&] { return freshView->property("title").toString() == "ready /links/streamed"; }));
  ASSERT_TRUE(freshView->property("loading").toBool());
  freshWindow->click(freshView, QPointF(110, 24));
  EXPECT_TRUE(freshWindow->waitFor([&] { return !freshOpener.opened.empty(); }));
  *released = true;
  ASSERT_TRUE(freshWindow->waitFor([&] { return !freshView->property("loading").toBool(); }));
  freshWindow->pump();
  EXPECT_EQ(freshOpener.opened, std::vector<std::string>{"https://help.example.org/early"});
  EXPECT_FALSE(fresh.loadFailed());
}

}  // namespace
}  // namespace dz::ui
