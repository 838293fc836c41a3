#include "ui/testing/warnings/qt_warning_collector.h"
#include "testing/wait_limit.h"

#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace dz::ui::testing {
namespace {

TEST(QtWarningCollector, KeepsWarningsAndErrorsButNotDebugOutputOrWebEngineNotices) {
  const QtWarningCollector collector;
  qDebug("a debug line");
  qInfo("an info line");
  qWarning("a warning");
  qCritical("an error");
  qWarning("No suitable graphics backend found");
  qWarning("QWebEngineNotification is neither a QObject, nor default- and copy-constructible. "
           "You should not use it as a QML type.");
  EXPECT_EQ(collector.messages(), QStringList({"a warning", "an error"}));
}

TEST(QtWarningCollector, EveryLiveCollectorGetsEachMessageAndAGoneOneNoMore) {
  const QtWarningCollector outer;
  {
    const QtWarningCollector inner;
    qWarning("while both live");
    EXPECT_EQ(inner.messages(), QStringList({"while both live"}));
  }
  qWarning("after the inner one");
  EXPECT_EQ(outer.messages(), QStringList({"while both live", "after the inner one"}));
}

// A thread started by Qt reports while collectors come and go on the test's thread: each
// collector is destroyed while messages are still arriving, which a handler that reads its
// collector without the lock (or after it is gone) turns into a race or a use after free under
// the sanitizers.
TEST(ScreenWarningsRace, CollectorsComeAndGoWhileAQtThreadReports) {
  std::atomic<bool> stop{false};
  std::atomic<int> wanted{0};
  std::atomic<int> sent{0};
  std::atomic<bool> finished{false};
  // Sends until `wanted` messages have gone, then waits for more to be wanted.
  std::unique_ptr<QThread> reporter(QThread::create([&stop, &wanted, &sent, &finished] {
    while (!stop.load()) {
      if (sent.load() < wanted.load()) {
        qWarning("from the reporting thread");
        sent.fetch_add(1);
      } else {
        std::this_thread::yield();
      }
    }
    finished.store(true);
  }));
  reporter->start();
  constexpr int kCollectors = 300;
  int collectorsThatSawOne = 0;
  int strangeMessages = 0;  // counted, not asserted: the thread must be stopped before returning
  for (int i = 0; i < kCollectors; ++i) {
    const QtWarningCollector collector;
    // Three more messages: the second to be counted has surely reached the collector, and the
    // third is still under way when the collector goes. The bound only guards against a
    // reporting thread that has stopped.
    const int before = sent.load();
    wanted.store(before + 3);
    const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    while (sent.load() < before + 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    const QStringList messages = collector.messages();
    for (const QString& message : messages) {
      if (message != QLatin1String("from the reporting thread")) ++strangeMessages;
    }
    if (!messages.isEmpty()) ++collectorsThatSawOne;
  }
  stop.store(true);
  // QThread::wait() synchronises inside Qt, where the thread sanitizer cannot see it: the end of
  // the thread's use of this test's variables is handed over through an atomic it does see.
  while (!finished.load()) std::this_thread::yield();
  reporter->wait();
  EXPECT_EQ(collectorsThatSawOne, kCollectors);
  EXPECT_EQ(strangeMessages, 0);
}

}  // namespace
}  // namespace dz::ui::testing
