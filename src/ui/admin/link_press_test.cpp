// A press of the rep opens at most one address, and only the link that press activated: with the
// rep's real taps, double clicks, double taps and labels on pages of the test's own, and the
// page's own script doing all it can before, during and long after them. And the page stays
// where it was after any navigation to an address of a scheme other than the web's, however the
// page starts it: kept in place where the engine lets the page's navigation be cancelled, brought
// back at once where it does not, and the failure shown when it cannot be kept.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_test_main.h"

namespace dz::ui {
namespace {

using testing::LinkPage;

constexpr const char* kGrab = "https://grab.example.net/";

// The page counts, in its own world, every navigation the engine began towards the grabbing host
// (its navigate events), so that a test knows the engine did try what the app must not open.
const char* const kCountGrabs = R"(
<script>
window.__grabs = 0;
navigation.addEventListener('navigate', function (event) {
  if (event.destination.url.indexOf('https://grab.example.net/') === 0) window.__grabs += 1;
});
</script>)";

// The rep taps plain text four times. After each tap the page waits 0, 3 and 30 seconds, and each
// time clicks by script every label (whose controls sit inside foreign links), every foreign link
// and a form's submit button inside one, submits its foreign forms and navigates by script to a
// foreign address. The engine goes on with many of these (the page sees its navigations begin),
// but none opens anything; the rep's next link still opens, alone.
class LinkPressOnly : public LinkPage {};

TEST_F(LinkPressOnly, NothingThePageDoesOpensAnAddressWhateverItWaitsForAfterTheRepsTaps) {
  ASSERT_TRUE(show(std::string(kCountGrabs) + R"page(
<p id="text" class="box" style="top: 10px">purchases</p>
<label id="label-output" class="box" style="top: 50px" for="output">output</label>
<label id="label-box" class="box" style="top: 90px" for="box">checkbox</label>
<a class="box" style="top: 130px; left: 260px" href="https://grab.example.net/output"><output
   id="output">0</output></a>
<a class="box" style="top: 170px; left: 260px" href="https://grab.example.net/box"><input
   id="box" type="checkbox"></a>
<a id="link" class="box" style="top: 210px; left: 260px" href="https://grab.example.net/link">link</a>
<form id="form" class="box" style="top: 250px; left: 260px" action="https://grab.example.net/form">
  <a href="https://grab.example.net/submit"><button id="send">send</button></a></form>
<script>
window.__played = 0;
function play() {
  document.getElementById('label-output').click();
  document.getElementById('label-box').click();
  document.getElementById('link').click();
  document.getElementById('output').click();
  document.getElementById('send').click();
  document.getElementById('form').requestSubmit();
  document.getElementById('form').submit();
  location.href = 'https://grab.example.net/script';
  window.__played += 1;
}
document.getElementById('text').addEventListener('click', function (event) {
  if (!event.isTrusted) return;
  [0, 3000, 30000].forEach(function (wait) { setTimeout(play, wait); });
});
ready();
</script>)page"));
  const QUrl page = view->property("url").toUrl();
  constexpr int kTaps = 4;
  for (int i = 0; i < kTaps; ++i) tap("text");

  // Each tap's plays at once and three seconds on, then the late ones, thirty seconds on.
  ASSERT_TRUE(window->waitFor(
      [&] { return probe->evaluate("window.__played") == QVariant(2 * kTaps); },
      std::chrono::seconds(20)));
  ASSERT_TRUE(window->waitFor(
      [&] { return probe->evaluate("window.__played") == QVariant(3 * kTaps); },
      std::chrono::seconds(45)));
  EXPECT_GT(probe->evaluate("window.__grabs").value_or(QVariant()).toInt(), 0);
  expectOpenedBeforeTheBarrier({});
  EXPECT_EQ(view->property("url").toUrl(), page);
  EXPECT_FALSE(controller.loadFailed());
}

// Labels outside any link whose controls, of every kind a label can name, sit inside foreign
// links; a label inside one foreign link whose control sits inside another. The rep's tap on the
// label makes the engine click the control (the page sees that click, trusted) and follow the
// link around it: nothing opens. The rep's own tap on the control inside its link opens that link
// once when the control takes no click for itself, and nothing when it does.
class LabelForwardOpensNothing : public LinkPage {};

TEST_F(LabelForwardOpensNothing, ALabelsClickOnAControlInsideALinkIsNoActivationOfThatLink) {
  struct Row {
    const char* name;
    const char* control;  // its element, with id="control-<kind>"
    const char* kind;
    bool controlTapOpens;  // the rep's tap on the control itself
  };
  const Row rows[] = {
      {"an output", "<output id=\"control-output\">0</output>", "output", true},
      {"a meter", "<meter id=\"control-meter\" value=\"0.5\" style=\"width: 100px\"></meter>",
       "meter", true},
      {"a progress bar", "<progress id=\"control-progress\" value=\"5\" max=\"10\"></progress>",
       "progress", true},
      {"a form-associated custom element", "<x-field id=\"control-custom\">field</x-field>",
       "custom", true},
      {"a checkbox", "<input id=\"control-input\" type=\"checkbox\">", "input", false},
      {"a button", "<button id=\"control-button\" type=\"button\">button</button>", "button",
       false},
  };
  std::string body = std::string(kCountGrabs) + R"(
<script>
customElements.define('x-field', class extends HTMLElement { static formAssociated = true; });
window.__forwarded = {};
window.addEventListener('click', function (event) {
  const id = event.target.id || '';
  if (event.isTrusted && id.indexOf('control-') === 0) {
    window.__forwarded[id] = (window.__forwarded[id] || 0) + 1;
  }
}, true);
</script>)";
  int top = 10;
  for (const Row& row : rows) {
    const std::string kind = row.kind;
    body += "<label id=\"label-" + kind + "\" class=\"box\" style=\"top: " + std::to_string(top) +
            "px\" for=\"control-" + kind + "\">label " + kind + "</label>"
            "<a class=\"box\" style=\"top: " + std::to_string(top) + "px; left: 260px\" href=\"" +
            kGrab + kind + "\">" + row.control + "</a>";
    top += 40;
  }
  // A label inside one foreign link whose control sits inside another.
  body += "<a class=\"box\" style=\"top: " + std::to_string(top) + "px\" href=\"" + kGrab +
          "label-link\"><label id=\"label-split\" for=\"control-split\">split</label></a>"
          "<a class=\"box\" style=\"top: " + std::to_string(top) + "px; left: 260px\" href=\"" +
          kGrab + "control-link\"><output id=\"control-split\">0</output></a><script>ready();"
          "</script>";
  ASSERT_TRUE(show(body));
  const QUrl page = view->property("url").toUrl();
  const auto forwarded = [&](const std::string& kind) {
    return probe
        ->evaluate(QStringLiteral("window.__forwarded['control-%1'] || 0")
                       .arg(QString::fromStdString(kind)))
        .value_or(QVariant())
        .toInt();
  };
  int grabs = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string kind = row.kind;
    tap("label-" + kind);
    ASSERT_TRUE(window->waitFor([&] { return forwarded(kind) == 1; }));
    expectOpenedBeforeTheBarrier({});
    tap("control-" + kind);
    ASSERT_TRUE(window->waitFor([&] { return forwarded(kind) == 2; }));
    if (row.controlTapOpens) {
      EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
      expectOpenedBeforeTheBarrier({kGrab + kind});
    } else {
      expectOpenedBeforeTheBarrier({});
    }
    EXPECT_EQ(view->property("url").toUrl(), page);
    // The engine did follow the link of a control that takes no click, from the label too.
    const int now = probe->evaluate("window.__grabs").value_or(QVariant()).toInt();
    if (row.controlTapOpens) {
      EXPECT_GE(now, grabs + 2);
    }
    grabs = now;
  }
  SCOPED_TRACE("a label in one link whose control sits in another");
  tap("label-split");
  ASSERT_TRUE(window->waitFor([&] { return forwarded("split") == 1; }));
  expectOpenedBeforeTheBarrier({});
  EXPECT_GT(probe->evaluate("window.__grabs").value_or(QVariant()).toInt(), grabs);
  EXPECT_EQ(view->property("url").toUrl(), page);
  EXPECT_FALSE(controller.loadFailed());
}

// Every way a page can reach an address of a scheme other than the web's: a link in a closed
// shadow root that the app's script cannot see, tapped by the rep; a form whose action is one,
// submitted by the rep's tap; a page's script, by location, on its own. For "about:blank" and
// "about:srcdoc" the page stays as it was, the same document at the same address; a
// "javascript:" address whose script returns a text would replace the document with that text:
// the page is brought back at once to its address, served again. Never a blank or an error page,
// no failure shown, nothing opened; the rep's next link opens.
class CancelledSchemesEverywhere : public LinkPage {};

TEST_F(CancelledSchemesEverywhere, ThePageKeepsItsAddressAndDocumentWhateverStartsTheNavigation) {
  enum class Way { closedShadowLink, form, script };
  struct Row {
    const char* name;
    Way way;
    const char* address;
    bool sameDocument;  // kept in place; else brought back
  };
  const Row rows[] = {
      {"about:blank from a closed shadow root", Way::closedShadowLink, "about:blank", true},
      {"about:srcdoc from a closed shadow root", Way::closedShadowLink, "about:srcdoc", true},
      {"javascript: with a text from a closed shadow root", Way::closedShadowLink,
       "javascript:'replaced'", false},
      {"a form to about:blank", Way::form, "about:blank", true},
      {"a form to about:srcdoc", Way::form, "about:srcdoc", true},
      {"a form to javascript: with a text", Way::form, "javascript:'replaced'", false},
      {"a script to about:blank", Way::script, "about:blank", true},
      {"a script to about:srcdoc", Way::script, "about:srcdoc", true},
      {"a script to javascript: with a text", Way::script, "javascript:'replaced'", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string address = row.address;
    ASSERT_TRUE(show(R"page(
<h1 id="heading" class="box" style="top: 10px">purchases</h1>
<x-closed id="closed" class="box" style="top: 50px"></x-closed>
<form id="form" class="box" style="top: 90px" action=")page" + address + R"page(">
  <button id="submit">submit</button></form>
<script>
customElements.define('x-closed', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({ mode: 'closed' }).innerHTML = '<a href="' +
        document.getElementById('form').getAttribute('action') +
        '" style="display: block; height: 28px">closed</a>';
  }
});
ready();
</script>)page"));
    const QUrl page = view->property("url").toUrl();
    // Marks this very document: a document served again has no mark.
    ASSERT_EQ(probe->evaluate("window.__mark = 'kept'"), QVariant("kept"));
    switch (row.way) {
      case Way::closedShadowLink:
        tap("closed");
        break;
      case Way::form:
        tap("submit");
        break;
      case Way::script:
        probe->run(QStringLiteral("location.href = %1")
                       .arg(QString::fromStdString("\"" + address + "\"")));
        break;
    }
    // Kept in place, or served again: the heading of the page shows, with the mark or without.
    const QString mark = row.sameDocument ? QStringLiteral("kept") : QStringLiteral("none");
    const auto shown = [&] {
      return !view->property("loading").toBool() &&
             probe->evaluate("document.getElementById('heading') ? window.__mark || 'none'"
                             " : 'gone'") ==
                 QVariant(mark);
    };
    EXPECT_TRUE(window->waitFor(shown));
    // The engine has done what it does with the navigation once the rep's next link opened.
    expectOpenedBeforeTheBarrier({});
    EXPECT_TRUE(window->waitFor(shown));
    EXPECT_EQ(view->property("url").toUrl(), page);
    EXPECT_EQ(probe->evaluate("location.href + ' ' + document.body.textContent.indexOf("
                              "'replaced')"),
              QVariant(page.toString() + QStringLiteral(" -1")));
    EXPECT_FALSE(controller.loadFailed());
  }
}

// A page that replaces itself again each time it is brought back, from the first page of a view
// (there is no earlier page to bring back): the failure shows, not the replaced page.
TEST_F(CancelledSchemesEverywhere, APageThatCannotBeKeptShowsTheFailure) {
  start.router().add("GET", "/links/replacing",
                     [](devserver::RouteContext& context) -> boost::asio::awaitable<void> {
                       co_await context.respond(
                           200, devserver::kHtml,
                           "<!DOCTYPE html><html><body><h1>purchases</h1><script>"
                           "location.href = \"javascript:'replaced'\";</script></body></html>");
                     });
  PlatformWebViewController fresh;
  platform::FakeUrlOpener freshOpener;
  const auto freshWindow =
      testing::openPlatformWebView(fresh, freshOpener, main, start.baseUrl() + "/links/replacing");
  EXPECT_TRUE(freshWindow->waitFor([&] { return fresh.loadFailed(); }));
  EXPECT_FALSE(fresh.isLoading());
}

// The rep double-clicks a foreign link, then double-taps one with a finger, 80 ms between the
// taps: the engine follows the link twice each time (the page sees both navigations begin), and
// the link opens once. Two single taps on the same link, apart, open it twice.
class DoubleClickOnce : public LinkPage {
 protected:
  // The rep double-clicks the middle of `id`: press, release, press, release, 80 ms apart as the
  // events' times say, which is what the platform and the engine read a double click from.
  void doubleClick(const std::string& id) {
    const auto point = middleOf(id);
    ASSERT_TRUE(point.has_value()) << id;
    QQuickWindow& shown = window->window();
    const QPointF scene = view->mapToScene(*point);
    const QPointF global = shown.mapToGlobal(scene);
    // After every mouse event QtTest sent so far, and before every later one.
    const auto at = static_cast<quint64>(QTest::lastMouseTimestamp) + 1000;
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons, quint64 time) {
      QMouseEvent event(type, scene, scene, global, Qt::LeftButton, buttons, Qt::NoModifier);
      event.setTimestamp(time);
      QCoreApplication::sendEvent(&shown, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, at);
    send(QEvent::MouseButtonRelease, Qt::NoButton, at + 20);
    send(QEvent::MouseButtonPress, Qt::LeftButton, at + 100);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, at + 100);
    send(QEvent::MouseButtonRelease, Qt::NoButton, at + 120);
    QTest::lastMouseTimestamp = static_cast<int>(at + 2000);
    window->pump();
  }
};

TEST_F(DoubleClickOnce, ADoubleClickOrADoubleTapOnALinkOpensItOnce) {
  ASSERT_TRUE(show(std::string(kCountGrabs) + R"page(
<a id="link" class="box" style="top: 10px" href="https://grab.example.net/twice">twice</a>
<script>ready();</script>)page"));
  const std::string link = std::string(kGrab) + "twice";
  const auto grabs = [&] { return probe->evaluate("window.__grabs").value_or(QVariant()).toInt(); };
  const auto doubleClickLink = [this] { doubleClick("link"); };
  const auto doubleTapLink = [this] { touch("link", 2, 80); };
  const auto twoTapsApart = [this] {
    tap("link");
    ASSERT_TRUE(window->waitFor([this] { return !opener.opened.empty(); }));
    tap("link");
  };
  const std::vector<std::pair<const char*, std::function<void()>>> acts = {
      {"a double click", doubleClickLink},
      {"a double tap", doubleTapLink},
  };
  for (const auto& [name, act] : acts) {
    SCOPED_TRACE(name);
    const int before = grabs();
    act();
    ASSERT_TRUE(window->waitFor([&] { return grabs() >= before + 2; }));
    EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
    expectOpenedBeforeTheBarrier({link});
  }
  SCOPED_TRACE("two taps, apart");
  twoTapsApart();
  EXPECT_TRUE(window->waitFor([&] { return opener.opened.size() >= 2; }));
  expectOpenedBeforeTheBarrier({link, link});
}

}  // namespace
}  // namespace dz::ui
