#include "platform/qt/qt_main_executor.h"

#include <QCoreApplication>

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
  // Stop Asio's services (and the timer thread behind them) before the receiver goes, so that
  // nothing is submitted to a receiver that no longer exists.
  shutdown();
  receiver_.reset();
}

void QtMainContext::postEvent(std::unique_ptr<detail::FunctionEvent> event) {
  // Qt takes ownership of a posted event and deletes it once it has been delivered.
  QCoreApplication::postEvent(receiver_.get(), event.release());
}

}  // namespace dz::platform
