// The bridge from published app-state values to a view-model's Qt properties, read by QML.
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/async/published.h"
#include "engine/async/test_main_executor.h"
#include "ui/bridge/guarded_task.h"
#include "ui/bridge/published_bridge.h"
#include "ui/kit/gui_test_environment.h"

namespace dz::ui {
namespace {

// A view-model of one text and one count derived from two values.
class Sample : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name NOTIFY nameChanged)
  Q_PROPERTY(int total READ total NOTIFY totalChanged)

 public:
  Sample(const engine::Published<std::string>& name, const engine::Published<int>& a,
         const engine::Published<int>& b)
      : a_(a), b_(b) {
    bridge_.bind(name_, name,
                 [](const std::string& v) { return QString::fromStdString(v); }, this,
                 &Sample::nameChanged);
    // The function outlives the constructor call, so it reads the members a_ and b_ instead of the
    // parameters. It recomputes the whole sum, so it does not matter which of the two values was
    // assigned.
    bridge_.watch([this] { if (total_.assign(a_.get() + b_.get())) emit totalChanged(); }, a, b);
    // watch() does not call its function when it connects, so the first total is filled in by
    // hand; without this line total() would stay 0 until a or b is next assigned.
    total_.assign(a.get() + b.get());
  }
  QString name() const { return name_; }
  int total() const { return total_; }

 signals:
  void nameChanged();
  void totalChanged();

 private:
  // Held by reference: both values must outlive the view-model, which is why the tests declare
  // them before it.
  const engine::Published<int>& a_;
  const engine::Published<int>& b_;
  PublishedBridge bridge_{this};
  Bridged<QString> name_;
  Bridged<int> total_;
};

TEST(QmlBridge, NotifiesExactlyOncePerChangeAndNeverForAnEqualAssignment) {
  engine::Published<std::string> name("أ");
  engine::Published<int> a(1);
  engine::Published<int> b(2);
  Sample sample(name, a, b);
  QSignalSpy names(&sample, &Sample::nameChanged);
  QSignalSpy totals(&sample, &Sample::totalChanged);
  EXPECT_EQ(sample.name(), QStringLiteral("أ"));
  EXPECT_EQ(sample.total(), 3);

  name.set("أ");  // assigned, not changed
  EXPECT_EQ(names.count(), 0);
  name.set("ب");
  EXPECT_EQ(names.count(), 1);
  EXPECT_EQ(sample.name(), QStringLiteral("ب"));

  // From a = 1 and b = 2 the sums run 2 + 2 = 4, then 2 + 1 = 3, then 2 + 1 = 3 again. The third
  // assignment still calls the watcher, but assign() finds an equal total, so two signals are
  // counted for three assignments.
  a.set(2);  // 4
  b.set(1);  // 3 again
  a.set(2);  // unchanged total
  EXPECT_EQ(totals.count(), 2);
  EXPECT_EQ(sample.total(), 3);
}

TEST(QmlBridge, QmlBindingsFollowTheStateAndAGoneViewModelIsNeverCalled) {
  engine::Published<std::string> name("x");
  engine::Published<int> a(0);
  engine::Published<int> b(0);
  auto sample = std::make_unique<Sample>(name, a, b);

  QQmlEngine qml;
  QQmlComponent component(&qml);
  component.setData("import QtQml\nQtObject { property QtObject vm\n"
                    "  property string seen: vm ? vm.name + ':' + vm.total : '' }",
                    QUrl(QStringLiteral("qrc:/test/Bridge.qml")));
  // Declared after the engine and the component, so the object made from them is destroyed before
  // them.
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"vm", QVariant::fromValue<QObject*>(sample.get())}}));
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(object->property("seen").toString(), QStringLiteral("x:0"));
  name.set("y");
  a.set(5);
  EXPECT_EQ(object->property("seen").toString(), QStringLiteral("y:5"));

  sample.reset();
  // A call into the destroyed view-model would have no count to show up in; it could only break
  // the run itself, so reaching the end is the result here.
  name.set("z");  // the connections ended with the view-model: nothing is called
  a.set(6);
  SUCCEED();
}

TEST(QmlBridge, GuardedWorkRunsToItsEndButAnswersOnlyALiveView) {
  engine::TestMainExecutor main;
  struct Case {
    bool viewAlive;
    bool throws;
    int expectedResults;
    int expectedErrors;
  };
  for (const Case& c : {Case{true, false, 1, 0}, Case{false, false, 0, 0}, Case{true, true, 0, 1},
                        Case{false, true, 0, 0}}) {
    auto view = std::make_unique<QObject>();
    auto finished = std::make_shared<bool>(false);
    int results = 0;
    int errors = 0;
    // The lambda captures nothing and takes its arguments by value, so the coroutine keeps its own
    // hold on the flag. The flag is set before the throw, so it reads true for the refused runs
    // too.
    auto work = [](std::shared_ptr<bool> finished, bool throws) -> boost::asio::awaitable<int> {
      *finished = true;
      if (throws) throw std::runtime_error("refused");
      co_return 7;
    };
    // A right answer adds 1 and any other value adds 100, so a wrong value cannot pass for one
    // good call. The handlers capture the counters by reference, which holds because poll() runs
    // them within the same pass of the loop.
    spawnGuarded<int>(main.executor(), view.get(), work(finished, c.throws),
                      [&](int value) { results += value == 7 ? 1 : 100; },
                      [&](std::exception_ptr) { ++errors; });
    // The view goes after the work is spawned but before the executor is polled, so the guard is
    // already null when the answer arrives.
    if (!c.viewAlive) view.reset();
    main.poll();
    EXPECT_TRUE(*finished);
    EXPECT_EQ(results, c.expectedResults) << c.viewAlive << c.throws;
    EXPECT_EQ(errors, c.expectedErrors) << c.viewAlive << c.throws;
  }
}

}  // namespace
}  // namespace dz::ui

#include "published_bridge_test.moc"
