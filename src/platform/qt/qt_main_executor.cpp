#include "platform/qt/qt_main_executor.h"

#include <QCoreApplication>

#include <boost/asio/detail/scheduler.hpp>

// ThreadSanitizer cannot see the locks inside Qt's event queue, which is not built with it: a
// function handed to the GUI thread there would look like a race between the thread that made
// it and the thread that runs it. Thread builds mark the hand-off itself, on the event.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define DZ_TSAN_RELEASE(address) __tsan_release(address)
#define DZ_TSAN_ACQUIRE(address) __tsan_acquire(address)
#else
#define DZ_TSAN_RELEASE(address) static_cast<void>(address)
#define DZ_TSAN_ACQUIRE(address) static_cast<void>(address)
#endif

namespace dz::platform {

namespace detail {

QEvent::Type FunctionEvent::eventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace detail

namespace {

// Lives on the GUI thread and runs the functions delivered to it.
class Receiver final : public QObject {
 public:
  bool event(QEvent* event) override {
    // Before the event is read at all: a function event was made on the thread that posted it.
    DZ_TSAN_ACQUIRE(event);
    if (event->type() != detail::FunctionEvent::eventType()) return QObject::event(event);
    static_cast<detail::FunctionEvent*>(event)->run();
    return true;
  }
};

}  // namespace

QtMainContext::QtMainContext() : receiver_(std::make_unique<Receiver>()) {
  if (auto* app = QCoreApplication::instance()) receiver_->moveToThread(app->thread());
}

QtMainContext::~QtMainContext() {
  // Asio serves this context's timers from a reactor run by a thread of its own, and its
  // shutdown collects the reactor's timers before it stops that thread, which may still be
  // reading the same timer queue: a data race at every exit with a timer pending. Stopping and
  // joining the thread first leaves the reactor to this thread alone (the second shutdown of
  // that service, below, finds nothing left to do).
  if (boost::asio::has_service<boost::asio::detail::scheduler>(*this)) {
    boost::asio::use_service<boost::asio::detail::scheduler>(*this).shutdown();
  }
  // Stop Asio's services before the receiver goes, so that nothing is submitted to a receiver
  // that no longer exists.
  shutdown();
  receiver_.reset();
}

void QtMainContext::postEvent(std::unique_ptr<detail::FunctionEvent> event) {
  // Qt takes ownership of a posted event and deletes it once it has been delivered.
  QEvent* const posted = event.release();
  DZ_TSAN_RELEASE(posted);
  QCoreApplication::postEvent(receiver_.get(), posted);
}

}  // namespace dz::platform
