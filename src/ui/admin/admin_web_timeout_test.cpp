// A platform page that never answers: the admin web screen's load is stopped at its time-out and
// the screen shows its failure card, whose retry loads the page once the platform answers. The
// start address is a listener of the test's own on 127.0.0.1 that takes the connection and holds
// the request as a stalled mobile link does.
#include <QByteArray>
#include <QHostAddress>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/testing/app_harness.h"
#include "ui/admin/admin_resources.h"
#include "ui/admin/admin_web_screen_model.h"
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

// An HTTP listener on 127.0.0.1 that takes every connection and reads its request. Requests for
// paths under "/stall" are never answered; the others are answered with a small page once
// `answering` is set, and held until then. GUI thread: it works as the test pumps the event loop.
class StallingListener {
 public:
  struct Request {
    std::string path;
    Clock::time_point at;
  };

  StallingListener() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

  // Every request read so far, answered or not.
  const std::vector<Request>& requests() const { return requests_; }
  // How many held requests the engine gave up, closing their connections.
  int abandoned() const { return abandoned_; }

  bool answering = false;

 private:
  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(&server_);
      auto buffer = std::make_shared<QByteArray>();
      auto held = std::make_shared<bool>(false);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, held] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const std::string path = line.size() > 1 ? line[1].toStdString() : std::string();
        buffer->remove(0, end + 4);
        requests_.push_back({path, Clock::now()});
        if (answering && !path.starts_with("/stall")) {
          answer(socket);
        } else {
          *held = true;
        }
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, held] {
        if (*held) ++abandoned_;
        socket->deleteLater();
      });
    }
  }

  static void answer(QTcpSocket* socket) {
    const QByteArray page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>answered</title></head>"
        "<body><p>answered</p></body></html>";
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::vector<Request> requests_;
  int abandoned_ = 0;
};

class WebLoadTimesOut : public ::testing::Test {
 protected:
  WebLoadTimesOut() {
    state::testing::AppHarness::Options options;
    options.platformBaseURL = listener.baseUrl();
    harness = std::make_unique<state::testing::AppHarness>(std::move(options));
    context = std::make_unique<AppContext>(harness->statePtr(), nullptr);
  }

  ~WebLoadTimesOut() override {
    probe.reset();
    window.reset();
    context.reset();
  }

  // The reports screen, as the shell presents it.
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

  // The rep taps "إعادة المحاولة": the start page loads, and stays loaded past the time-out.
  void retryLoadsThePage() {
    listener.answering = true;
    window->click(QStringLiteral("adminWebRetry"));
    EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
    EXPECT_TRUE(window->find(QStringLiteral("adminWebSpinner"))->isVisible());
    ASSERT_TRUE(window->waitFor([&] {
      return !model->isLoading() && view->property("title").toString() == QStringLiteral("answered");
    }, "the page after retry"));
    EXPECT_FALSE(model->loadFailed());
    EXPECT_EQ(window->find(QStringLiteral("adminWebView"))->opacity(), 1.0);
    EXPECT_EQ(probe->evaluate("location.pathname"), QVariant("/auth/webview-session"));
    // The load that succeeded disarmed the time-out: nothing fails once it has run.
    const auto until = Clock::now() + kTimeout + 500ms;
    while (Clock::now() < until) window->pump();
    EXPECT_FALSE(model->loadFailed());
    EXPECT_FALSE(window->find(QStringLiteral("adminWebFailure"))->isVisible());
  }

  static constexpr std::chrono::milliseconds kTimeout = 3s;
  // Room for a loaded machine between the time-out and the card on screen.
  static constexpr std::chrono::milliseconds kMargin = 10s;

  StallingListener listener;
  std::unique_ptr<state::testing::AppHarness> harness;
  std::unique_ptr<AppContext> context;
  std::unique_ptr<ScreenWindow> window;
  AdminWebScreenModel* model = nullptr;
  QQuickItem* view = nullptr;
  std::unique_ptr<WebPageProbe> probe;
  int abandonedBefore = 0;
};

// The start request goes out and the platform never answers: the spinner shows until the
// time-out, then the failure card; its retry, once the platform answers, shows the page. A page
// load the view begins later (a page of the site that never answers) is held to the same time-out,
// and the retry brings back the start page.
TEST_F(WebLoadTimesOut, AStalledPageShowsTheFailureCardAtTheTimeOutAndRetryLoadsIt) {
  const auto before = Clock::now();
  open();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->webView().loadTimeout(), 60s) << "a page is given a minute";
  model->webView().setLoadTimeout(kTimeout);
  const auto requested = waitRequest("/auth/webview-session");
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

}  // namespace
}  // namespace dz::ui
