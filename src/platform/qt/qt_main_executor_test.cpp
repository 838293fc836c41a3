/*
 * Runs coroutines on the executor of a QtMainContext and checks which thread their steps run on.
 * Each test makes its own QCoreApplication and context, queues its coroutines, then enters the
 * event loop, which the end of the awaited work leaves through quit(). Results go into locals
 * captured by reference and are checked once exec() has returned.
 */
#include "platform/qt/qt_main_executor.h"

#include "engine/async/cancellation.h"
#include "engine/async/run_blocking.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/co_spawn.hpp>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <vector>

namespace dz::platform {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

TEST(QtMainExecutorTest, CoroutineResumesOnTheGuiThreadAfterATimerAndBlockingWork) {
  // QCoreApplication keeps references to argc and argv, so both are declared before it and outlive
  // it.
  int argc = 1;
  char name[] = "qt_main_executor_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMainContext context;
  const QThread* gui = QThread::currentThread();

  struct Seen {
    std::vector<bool> onGuiThread;
    const QThread* blockingThread = nullptr;
  } seen;
  std::exception_ptr failure;
  bool finished = false;

  boost::asio::any_io_executor main = context.get_executor();
  // The closure has a name because the running coroutine reaches its captures through it; a
  // temporary would be gone before the first resumption.
  auto coroutine = [&]() -> awaitable<void> {
    seen.onGuiThread.push_back(QThread::currentThread() == gui);
    co_await engine::sleep(1ms);
    seen.onGuiThread.push_back(QThread::currentThread() == gui);
    auto work = [] { return QThread::currentThread(); };
    seen.blockingThread = co_await engine::runBlocking(work);
    seen.onGuiThread.push_back(QThread::currentThread() == gui);
  };
  boost::asio::co_spawn(main, coroutine(), [&](std::exception_ptr error) {
    failure = error;
    finished = true;
    QCoreApplication::quit();
  });
  // A safety net only: the test fails rather than hangs if the coroutine never finishes.
  QTimer::singleShot(30s, &app, [] { QCoreApplication::quit(); });
  app.exec();

  // Stops here when the safety net ended the loop, as the records below would be incomplete.
  ASSERT_TRUE(finished);
  EXPECT_EQ(failure, nullptr);
  // One entry each for the start, after the sleep and after the blocking work.
  EXPECT_EQ(seen.onGuiThread, (std::vector<bool>{true, true, true}));
  // Without this check a null pointer, left by work that never ran, would pass as "not the GUI
  // thread".
  EXPECT_NE(seen.blockingThread, nullptr);
  EXPECT_NE(seen.blockingThread, gui);
}

TEST(QtMainExecutorTest, TaskOnTheMainExecutorRunsThereAndCanBeCancelled) {
  int argc = 1;
  char name[] = "qt_main_executor_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMainContext context;
  const QThread* gui = QThread::currentThread();
  boost::asio::any_io_executor main = context.get_executor();

  bool startedOnGui = false;
  auto sleeper = engine::spawnTask(main, [&]() -> awaitable<void> {
    startedOnGui = QThread::currentThread() == gui;
    // Far longer than the 30 s safety net, so the sleep cannot simply run out during the test.
    co_await engine::sleep(1h);
  });
  bool joinedOnGui = false;
  std::exception_ptr outcome;
  auto joiner = engine::spawnTask(main, [&]() -> awaitable<void> {
    // The cancellation is expected to come out of join() as an exception; catching it lets the
    // joiner go on to record its thread and quit the loop.
    try {
      co_await sleeper.join();
    } catch (...) {
      outcome = std::current_exception();
    }
    joinedOnGui = QThread::currentThread() == gui;
    QCoreApplication::quit();
  });
  // A zero timer fires only once the event loop runs, so the cancellation is not issued before
  // exec().
  QTimer::singleShot(0, &app, [&] { sleeper.cancel(); });
  QTimer::singleShot(30s, &app, [] { QCoreApplication::quit(); });  // safety net only
  app.exec();

  EXPECT_TRUE(startedOnGui);
  EXPECT_TRUE(joinedOnGui);
  EXPECT_TRUE(engine::isCancellation(outcome));
}

}  // namespace
}  // namespace dz::platform
