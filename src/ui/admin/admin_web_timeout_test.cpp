// The admin web screen's time-out is the wait for an answer: a request of the page that never
// answers is stopped at its time-out and the screen shows its failure card, whose retry loads the
// page once the platform answers; a page whose document came stays the rep's, whatever its images
// and scripts do, however long it keeps arriving, and however many redirects brought it. Under the
// failure card the web view takes no input and its page opens nothing. The start address is a
// listener of the test's own on 127.0.0.1 standing in for the platform, which answers as each test
// scripts it and holds every other request as a stalled mobile link does.
#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/url_opener.h"
#include "state/testing/app_harness.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/admin_web_screen_model.h"
#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_page_probe.h"
#include "ui/admin/testing/web_test_main.h"
#include "ui/bridge/app_context.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ScreenOptions;
using testing::ScreenWindow;
using testing::WebPageProbe;

// An HTTP listener on 127.0.0.1 that reads every request and answers it as the route its path
// starts with says (the route added last wins); a request no route takes is held, never answered.
// Every answer closes its connection. GUI thread: it works as the test pumps the event loop.
class PlatformListener {
 public:
  struct Request {
    std::string path;
    Clock::time_point at;
  };
  // Answers one request on its connection, now or later; once it writes, the request counts as
  // answered.
  using Answer = std::function<void(QTcpSocket&)>;

  PlatformListener() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
  }

  // The connections go first, quietly: their handlers touch the rest.
  ~PlatformListener() {
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
      socket->disconnect();
      delete socket;
    }
  }

  PlatformListener(const PlatformListener&) = delete;
  PlatformListener& operator=(const PlatformListener&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

  void route(std::string prefix, Answer answer) {
    routes_.insert(routes_.begin(), {std::move(prefix), std::move(answer)});
  }

  // Every request read so far, answered or not.
  const std::vector<Request>& requests() const { return requests_; }
  bool requested(const std::string& prefix) const {
    for (const auto& request : requests_) {
      if (request.path.starts_with(prefix)) return true;
    }
    return false;
  }
  // How many requests the engine gave up before they were answered, closing their connections.
  int abandoned() const { return abandoned_; }

  // Writes the status line and headers of an answer (`headers` each ending in CRLF).
  static void writeHead(QTcpSocket& socket, const QByteArray& status, const QByteArray& headers) {
    socket.setProperty("answered", true);
    socket.write("HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n");
  }

  // A page: `html`, whole.
  static Answer page(QByteArray html) {
    return [html](QTcpSocket& socket) {
      writeHead(socket, "200 OK",
                "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(html.size()) + "\r\n");
      socket.write(html);
      socket.disconnectFromHost();
    };
  }

  // A redirect to `location`.
  static Answer redirect(QByteArray location) {
    return [location](QTcpSocket& socket) {
      writeHead(socket, "302 Found", "Location: " + location + "\r\nContent-Length: 0\r\n");
      socket.disconnectFromHost();
    };
  }

  // `answer`, `delay` after the request came.
  static Answer after(std::chrono::milliseconds delay, Answer answer) {
    return [delay, answer](QTcpSocket& socket) {
      QTimer::singleShot(delay, &socket, [&socket, answer] { answer(socket); });
    };
  }

  // A page that keeps arriving: `head` at once, then a part every `every` until `length` has
  // gone, then `tail`.
  static Answer stream(QByteArray head, std::chrono::milliseconds every,
                       std::chrono::milliseconds length, QByteArray tail) {
    return [=](QTcpSocket& socket) {
      writeHead(socket, "200 OK", "Content-Type: text/html; charset=utf-8\r\n");
      socket.write(head);
      const auto until = Clock::now() + length;
      auto* timer = new QTimer(&socket);
      QObject::connect(timer, &QTimer::timeout, &socket, [&socket, timer, until, tail, part = 0]()
                                                             mutable {
        if (Clock::now() < until) {
          socket.write("<p>part " + QByteArray::number(++part) + "</p>\n");
          return;
        }
        timer->stop();
        socket.write(tail);
        socket.disconnectFromHost();
      });
      timer->start(every);
    };
  }

 private:
  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(&server_);
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const std::string path = line.size() > 1 ? line[1].toStdString() : std::string();
        buffer->remove(0, end + 4);
        requests_.push_back({path, Clock::now()});
        for (const auto& [prefix, answer] : routes_) {
          if (path.starts_with(prefix)) {
            answer(*socket);
            return;
          }
        }
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        if (!socket->property("answered").toBool()) ++abandoned_;
        socket->deleteLater();
      });
    }
  }

  QTcpServer server_;
  std::vector<std::pair<std::string, Answer>> routes_;
  std::vector<Request> requests_;
  int abandoned_ = 0;
};

// A page titled "answered", with `head` and `body` added.
QByteArray answeredPage(const QByteArray& head = {}, const QByteArray& body = {}) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>answered</title>" + head +
         "</head><body><p>answered</p>" + body + "<p id=\"end\">end</p></body></html>";
}

// The reports screen, as the shell presents it, over a real app state whose platform is the
// listener.
class ReportsOverListener : public ::testing::Test {
 protected:
  ReportsOverListener() {
    state::testing::AppHarness::Options options;
    options.platformBaseURL = listener.baseUrl();
    harness = std::make_unique<state::testing::AppHarness>(std::move(options));
    context = std::make_unique<AppContext>(harness->statePtr(), nullptr);
    context->setUrlOpener(opener);
  }

  ~ReportsOverListener() override {
    probe.reset();
    window.reset();
    context.reset();
  }

  // Opens the screen, its time-out shortened to kTimeout.
  void open() {
    ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Admin/ReportsWebScreen.qml"));
    options.prepareEngine = [](QQmlEngine& engine) { prepareAdminEngine(engine); };
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(context.get())}};
    options.pump = [this] { harness->poll(); };
    window = std::make_unique<ScreenWindow>(options);
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    model = window->root()->findChild<AdminWebScreenModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->webView().loadTimeout(), 60s) << "a request is given a minute";
    model->webView().setLoadTimeout(kTimeout);
    view = window->find(QStringLiteral("platformWebEngineView"));
    probe = std::make_unique<WebPageProbe>(*window, view);
  }

  bool cardShown() const {
    return window->find(QStringLiteral("adminWebFailure"))->isVisible() &&
           !window->find(QStringLiteral("adminWebSpinner"))->isVisible();
  }

  // Waits for a request whose path starts with `prefix`, the `nth` (from 1) such one: when it came.
  std::optional<Clock::time_point> waitRequest(const std::string& prefix, int nth = 1) {
    std::optional<Clock::time_point> at;
    window->waitFor([&] {
      int seen = 0;
      for (const auto& request : listener.requests()) {
        if (request.path.starts_with(prefix) && ++seen == nth) at = request.at;
      }
      return at.has_value();
    }, "the request for " + prefix);
    return at;
  }

  // The failure card shows: never before the time-out has run from `before`, and within the
  // time-out and the margin from `requested`, when the request reached the listener.
  void expectCardInTime(Clock::time_point before, Clock::time_point requested) {
    ASSERT_TRUE(window->waitFor([&] { return cardShown(); }, "the failure card"));
    const auto shown = Clock::now();
    EXPECT_GE(shown - before, kTimeout);
    EXPECT_LE(shown - requested, kTimeout + kMargin)
        << std::chrono::duration_cast<std::chrono::milliseconds>(shown - requested).count();
    EXPECT_TRUE(model->loadFailed());
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 0.0);
    EXPECT_EQ(window->textOf(QStringLiteral("adminWebFailureTitle")),
              QString::fromUtf8("تعذّر فتح صفحة التقارير"));
    auto* retry = window->find(QStringLiteral("adminWebRetry"));
    EXPECT_TRUE(retry->isVisible());
    auto* label = retry->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QString::fromUtf8("إعادة المحاولة"));
    // The load was stopped: the engine gave up the request it held.
    EXPECT_TRUE(window->waitFor([&] { return listener.abandoned() >= abandonedBefore + 1; },
                                "the stalled request given up"));
    abandonedBefore = listener.abandoned();
  }

  // The view shows the page "answered" at `path`, and no failure. Asks the page: its title is
  // the probe's from then on.
  bool pageShown(const char* path) {
    if (model->loadFailed()) return false;
    return probe->evaluate(QStringLiteral("[location.pathname, document.querySelector('p') ?"
                                          " document.querySelector('p').textContent : null]")) ==
           QVariant(QVariantList{QString::fromLatin1(path), QStringLiteral("answered")});
  }

  static constexpr std::chrono::milliseconds kTimeout = 3s;
  // Room for a loaded machine between the time-out and the card on screen.
  static constexpr std::chrono::milliseconds kMargin = 10s;

  PlatformListener listener;
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  std::unique_ptr<state::testing::AppHarness> harness;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<ScreenWindow> window;
  AdminWebScreenModel* model = nullptr;
  QQuickItem* view = nullptr;
  std::unique_ptr<WebPageProbe> probe;
  int abandonedBefore = 0;
};

constexpr const char* kStartPath = "/auth/webview-session";

// How the platform answers the start request, and what the rep then sees.
struct TimeOutRow {
  const char* name;
  std::function<void(PlatformListener&, std::chrono::milliseconds timeout)> answer;
  // The page shown, or null for the failure card.
  const char* shownPath;
  // Whether the page's load ends (no resource of it is left hanging).
  bool loadEnds;
  // A resource of the page that never answers, when the page has one.
  const char* hanging;
};

class WebLoadTimesOut : public ReportsOverListener {
 protected:
  // The rep taps "إعادة المحاولة": the start page loads, and stays loaded past the time-out.
  void retryLoadsThePage() {
    listener.route(kStartPath, PlatformListener::page(answeredPage()));
    window->click(QStringLiteral("adminWebRetry"));
    EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
    EXPECT_TRUE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
    ASSERT_TRUE(window->waitFor([&] {
      return !model->isLoading() && view->property("title").toString() == QStringLiteral("answered");
    }, "the page after retry"));
    EXPECT_FALSE(model->loadFailed());
    EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 1.0);
    EXPECT_EQ(probe->evaluate("location.pathname"), QVariant(kStartPath));
    // The load that succeeded disarmed the time-out: nothing fails once it has run.
    const auto until = Clock::now() + kTimeout + 500ms;
    while (Clock::now() < until) window->pump();
    EXPECT_FALSE(model->loadFailed());
    EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  }
};

// The start request goes out and the platform never answers: the spinner shows until the
// time-out, then the failure card; its retry, once the platform answers, shows the page. A page
// the rep goes to later (a page of the site that never answers) is held to the same time-out,
// and the retry brings back the start page.
TEST_F(WebLoadTimesOut, AStalledPageShowsTheFailureCardAtTheTimeOutAndRetryLoadsIt) {
  const auto before = Clock::now();
  ASSERT_NO_FATAL_FAILURE(open());
  const auto requested = waitRequest(kStartPath);
  ASSERT_TRUE(requested);
  EXPECT_TRUE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
  EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  ASSERT_NO_FATAL_FAILURE(expectCardInTime(before, *requested));
  ASSERT_NO_FATAL_FAILURE(retryLoadsThePage());

  // The rep goes on to a page of the site that never answers.
  const auto navigated = Clock::now();
  probe->run("location.href = '/stall/next'");
  const auto stalled = waitRequest("/stall/next");
  ASSERT_TRUE(stalled);
  ASSERT_NO_FATAL_FAILURE(expectCardInTime(navigated, *stalled));
  ASSERT_NO_FATAL_FAILURE(retryLoadsThePage());
}

void PrintTo(const TimeOutRow& row, std::ostream* out) { *out << row.name; }

class WebLoadTimesOutWhen : public WebLoadTimesOut,
                            public ::testing::WithParamInterface<TimeOutRow> {};

// The start request goes out and the platform answers as the row says. A page whose document came
// shows, and no card shows for twice the time-out after it did; a start request never answered
// shows the spinner until the time-out, then the failure card, whose retry shows the page.
TEST_P(WebLoadTimesOutWhen, APageThatCameStaysAndAnUnansweredRequestFailsAtTheTimeOut) {
  const TimeOutRow& row = GetParam();
  row.answer(listener, kTimeout);
  const auto before = Clock::now();
  ASSERT_NO_FATAL_FAILURE(open());
  const auto requested = waitRequest(kStartPath);
  ASSERT_TRUE(requested);
  EXPECT_TRUE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
  EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  if (row.shownPath == nullptr) {
    ASSERT_NO_FATAL_FAILURE(expectCardInTime(before, *requested));
    ASSERT_NO_FATAL_FAILURE(retryLoadsThePage());
    return;
  }
  ASSERT_TRUE(window->waitFor(
      [&] { return view->property("title").toString() == QStringLiteral("answered"); },
      4 * kTimeout));
  const auto shown = Clock::now();
  EXPECT_TRUE(pageShown(row.shownPath));
  bool failed = false;
  while (Clock::now() < shown + 2 * kTimeout) {
    window->pump();
    failed = failed || model->loadFailed() ||
             window->find(QStringLiteral("adminWebFailure"))->isVisible();
  }
  EXPECT_FALSE(failed) << "the failure card showed over a page that came";
  EXPECT_TRUE(pageShown(row.shownPath));
  EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 1.0);
  if (row.loadEnds) {
    // The page came whole, to its last part.
    EXPECT_TRUE(window->waitFor([&] { return !model->isLoading(); }, "the load's end"));
    EXPECT_EQ(probe->evaluate(QStringLiteral("document.getElementById('end') !== null")),
              QVariant(true));
  }
  if (row.hanging != nullptr) {
    EXPECT_TRUE(listener.requested(row.hanging)) << row.hanging << " was never asked for";
  }
  EXPECT_FALSE(model->loadFailed());
}

const TimeOutRow kTimeOutRows[] = {
    {"AnImageNeverAnswers",
     [](PlatformListener& listener, std::chrono::milliseconds) {
       listener.route(kStartPath, PlatformListener::page(answeredPage(
                                      {}, "<img src=\"/stall/image.png\" alt=\"\">")));
     },
     kStartPath, false, "/stall/image.png"},
    {"AnAsyncScriptNeverAnswers",
     [](PlatformListener& listener, std::chrono::milliseconds) {
       listener.route(kStartPath, PlatformListener::page(answeredPage(
                                      "<script async src=\"/stall/app.js\"></script>")));
     },
     kStartPath, false, "/stall/app.js"},
    {"ThePageStreamsForTwiceTheTimeOut",
     [](PlatformListener& listener, std::chrono::milliseconds timeout) {
       const QByteArray page = answeredPage();
       const qsizetype end = page.indexOf("<p id=\"end\">");
       listener.route(kStartPath, PlatformListener::stream(page.left(end), 100ms, 2 * timeout,
                                                           page.mid(end)));
     },
     kStartPath, true, nullptr},
    {"TwoRedirectsEachAnswerInThreeFifthsOfTheTimeOut",
     [](PlatformListener& listener, std::chrono::milliseconds timeout) {
       const auto hop = timeout * 6 / 10;
       listener.route(kStartPath, PlatformListener::after(
                                      hop, PlatformListener::redirect("/hops/second")));
       listener.route("/hops/second",
                      PlatformListener::after(hop, PlatformListener::redirect("/hops/page")));
       listener.route("/hops/page", PlatformListener::after(
                                        hop, PlatformListener::page(answeredPage())));
     },
     "/hops/page", true, nullptr},
    {"TheStartRequestNeverAnswers", [](PlatformListener&, std::chrono::milliseconds) {}, nullptr,
     false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rows, WebLoadTimesOutWhen, ::testing::ValuesIn(kTimeOutRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The rep goes on to a page of the site while an image of the page still hangs, and that page
// never answers: the load the new request replaced ends, and the new request is still held to
// the time-out.
TEST_F(WebLoadTimesOut, APageAskedForWhileAnImageStillHangsFailsAtTheTimeOut) {
  listener.route(kStartPath, PlatformListener::page(answeredPage(
                                 {}, "<img src=\"/stall/image.png\" alt=\"\">")));
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(waitRequest("/stall/image.png"));
  ASSERT_TRUE(window->waitFor(
      [&] { return view->property("title").toString() == QStringLiteral("answered"); }));
  const auto navigated = Clock::now();
  probe->run("location.href = '/stall/next'");
  const auto stalled = waitRequest("/stall/next");
  ASSERT_TRUE(stalled);
  ASSERT_NO_FATAL_FAILURE(expectCardInTime(navigated, *stalled));
}

// The page of the reports screen: its top half a link to a page of the site, its bottom half a
// link to another host. It notes every event of the rep's input that reaches it in `seen`, and
// says it is ready in its title once it has painted.
QByteArray twoLinksPage() {
  return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                    "body { margin: 0; }"
                    "a { position: absolute; left: 0; width: 100%; height: 50%; display: block; }"
                    "</style><script>") +
         QByteArray::fromStdString(testing::kWhenPainted) +
         "var seen = [];"
         "['pointerdown', 'mousedown', 'touchstart', 'click', 'keydown', 'wheel'].forEach("
         " function (type) { addEventListener(type, function () { seen.push(type); }, true); });"
         "whenPainted(function () { document.title = 'ready'; });"
         "</script></head><body>"
         "<a id=\"inside\" style=\"top: 0\" href=\"/site/next\">inside</a>"
         "<a id=\"outside\" style=\"top: 50%\" href=\"https://help.example.org/outside\">"
         "outside</a>"
         "</body></html>";
}

class FailedPageTakesNoTap : public ReportsOverListener {
 protected:
  // The events of the rep's input that reached the page's script.
  std::vector<std::string> seen() {
    const auto events = probe->evaluate(QStringLiteral("seen"));
    if (!events) return {"no answer from the page"};
    if (events->metaType().id() != QMetaType::QVariantList) {
      return {events->toString().toStdString()};
    }
    std::vector<std::string> names;
    for (const QVariant& event : events->toList()) names.push_back(event.toString().toStdString());
    return names;
  }

  // Where the middle of the item `name` lies in the view.
  QPointF middleOf(const QString& name) {
    return view->mapFromScene(window->geometryOf(name).center());
  }
};

// The reports screen fails over a live page of the site: the rep had gone on to a page that never
// answered. Clicks, finger taps and keys, beside the card and on it, reach no page script and open
// nothing, inside the site or outside; the page asks for nothing either. "إعادة المحاولة" loads the
// start page, which takes the rep's taps again.
TEST_F(FailedPageTakesNoTap, ClicksTapsAndKeysReachNoPageUnderTheCardAndRetryLoadsIt) {
  listener.route(kStartPath, PlatformListener::page(twoLinksPage()));
  listener.route("/site/next", PlatformListener::page(answeredPage()));
  ASSERT_NO_FATAL_FAILURE(open());
  const auto ready = [&] {
    return view->property("title").toString() == QStringLiteral("ready") && !model->isLoading();
  };
  ASSERT_TRUE(window->waitFor(ready, "the start page"));
  const QPointF besideTop(30, 60);
  const QPointF besideBottom(30, view->height() - 60);
  const std::string outside = "https://help.example.org/outside";

  // As the page shows, a click beside where the card would be reaches it: the link outside opens.
  window->click(view, besideBottom);
  EXPECT_TRUE(window->waitFor([&] { return !opener->opened.empty(); }, "the link outside"));
  EXPECT_EQ(opener->opened, std::vector<std::string>{outside});
  EXPECT_FALSE(seen().empty());
  opener->opened.clear();
  probe->run(QStringLiteral("seen = []"));

  // The rep goes on to a page of the site that never answers: the card shows over the start page,
  // which is still there.
  const auto navigated = Clock::now();
  probe->run(QStringLiteral("location.href = '/stall/next'"));
  const auto stalled = waitRequest("/stall/next");
  ASSERT_TRUE(stalled);
  ASSERT_NO_FATAL_FAILURE(expectCardInTime(navigated, *stalled));
  EXPECT_EQ(probe->evaluate(QStringLiteral("location.pathname")), QVariant(kStartPath));

  const std::pair<const char*, QPointF> points[] = {
      {"beside the card, over the link inside", besideTop},
      {"beside the card, over the link outside", besideBottom},
      {"on the card's title", middleOf(QStringLiteral("adminWebFailureTitle"))},
      {"on the card's hint", middleOf(QStringLiteral("adminWebFailureHint"))},
  };
  for (const auto& [where, point] : points) {
    SCOPED_TRACE(where);
    window->click(view, point);
    testing::doubleClickAt(*window, view, point, 80);
    testing::touchAt(*window, view, point);
    testing::touchAt(*window, view, point, 2, 80);
  }
  // The keys that would take the page's focus to its first link and follow it.
  window->pressKey(Qt::Key_Tab, QStringLiteral("\t"));
  window->pressKey(Qt::Key_Return, QStringLiteral("\r"));
  window->pressKey(Qt::Key_Space, QStringLiteral(" "));
  // Nor does the page itself go anywhere.
  probe->run(QStringLiteral("location.href = '/site/next'"));
  testing::pumpFor(*window, 1500);

  EXPECT_EQ(seen(), std::vector<std::string>{});
  EXPECT_TRUE(opener->opened.empty());
  EXPECT_FALSE(listener.requested("/site/next"));
  EXPECT_TRUE(cardShown());
  EXPECT_TRUE(model->loadFailed());
  EXPECT_EQ(probe->evaluate(QStringLiteral("location.pathname")), QVariant(kStartPath));

  // The retry loads the start page; the page takes the rep's taps again.
  window->click(QStringLiteral("adminWebRetry"));
  ASSERT_TRUE(window->waitFor(ready, "the start page after retry"));
  EXPECT_FALSE(model->loadFailed());
  EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 1.0);
  EXPECT_TRUE(waitRequest(kStartPath, 2));
  testing::touchAt(*window, view, besideBottom);
  EXPECT_TRUE(window->waitFor([&] { return !opener->opened.empty(); }, "the link outside"));
  EXPECT_EQ(opener->opened, std::vector<std::string>{outside});
}

}  // namespace
}  // namespace dz::ui
