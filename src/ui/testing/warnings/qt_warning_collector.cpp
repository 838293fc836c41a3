#include "ui/testing/warnings/qt_warning_collector.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace dz::ui::testing {

namespace {

// The collectors alive now and the handler that was installed before ours, under one lock: a
// message is appended while the lock is held and a collector leaves the list under the same
// lock, so a message reported on another thread reaches a collector whole or not at all, and
// never one that is gone.
struct Collectors {
  std::mutex mutex;
  std::vector<QtWarningCollector*> active;
  QtMessageHandler previous = nullptr;
};

// Never destroyed: Qt's threads may still report while the process exits, after static
// destruction has begun.
Collectors& collectors() {
  static Collectors* const instance = new Collectors;
  return *instance;
}

}  // namespace

bool isWebEngineEnvironmentNotice(const QString& message) {
  if (message.trimmed() == QLatin1String("No suitable graphics backend found")) return true;
  return message.startsWith(QLatin1String("QWebEngine")) &&
         message.endsWith(QLatin1String(" is neither a QObject, nor default- and "
                                        "copy-constructible. You should not use it as a QML "
                                        "type."));
}

void QtWarningCollector::handle(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
  Collectors& all = collectors();
  QtMessageHandler previous = nullptr;
  {
    const std::lock_guard lock(all.mutex);
    previous = all.previous;
    if (type != QtDebugMsg && type != QtInfoMsg && !isWebEngineEnvironmentNotice(message)) {
      for (QtWarningCollector* collector : all.active) collector->messages_.append(message);
    }
  }
  // Outside the lock: the previous handler may take locks of its own, or report again.
  if (previous != nullptr) previous(type, context, message);
}

QtWarningCollector::QtWarningCollector() {
  Collectors& all = collectors();
  static std::once_flag installed;
  std::call_once(installed, [&all] {
    const std::lock_guard lock(all.mutex);
    all.previous = qInstallMessageHandler(&QtWarningCollector::handle);
  });
  const std::lock_guard lock(all.mutex);
  all.active.push_back(this);
}

QtWarningCollector::~QtWarningCollector() {
  Collectors& all = collectors();
  const std::lock_guard lock(all.mutex);
  all.active.erase(std::remove(all.active.begin(), all.active.end(), this), all.active.end());
}

QStringList QtWarningCollector::messages() const {
  const std::lock_guard lock(collectors().mutex);
  // A list of the caller's own, not a shared copy of messages_: Qt decides whether appending may
  // reuse a list's storage from a relaxed read of its share count, which does not order the
  // caller's last reads of a shared copy before another thread's append.
  return QStringList(messages_.cbegin(), messages_.cend());
}

void QtWarningCollector::add(const QString& message) {
  const std::lock_guard lock(collectors().mutex);
  messages_.append(message);
}

}  // namespace dz::ui::testing
