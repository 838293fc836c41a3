#pragma once
// QtWarningCollector: every warning, critical and fatal message Qt or QML reports while the
// collector lives, on whichever thread it is reported. The messages still reach the handler that
// was installed before the first collector, as they would without one.
//
// Thread-safety: messages may arrive from any thread at any time, including while a collector is
// being destroyed; once the destructor has returned, no message reaches that collector. The
// process-wide message handler is installed once, by the first collector, and stays. Several
// collectors may live at once; each gets every message. Create and destroy a collector on one
// thread; messages() and add() may be called from any.
//
// Qt WebEngine's notices about the process and the machine (its value types that are no QML
// types, the offscreen platform's missing graphics backend) are nobody's screen's warnings and
// are not collected.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace dz::ui::testing {

class QtWarningCollector {
 public:
  QtWarningCollector();
  ~QtWarningCollector();
  QtWarningCollector(const QtWarningCollector&) = delete;
  QtWarningCollector& operator=(const QtWarningCollector&) = delete;

  // What was collected so far, in the order it was reported.
  QStringList messages() const;
  // Adds a message that was not reported through Qt's handler (a component's errors).
  void add(const QString& message);

 private:
  // The process-wide message handler: hands the message to every live collector.
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QStringList messages_;  // guarded by the process-wide collectors' lock
};

// True for Qt WebEngine's notices about the process and the machine (see above).
bool isWebEngineEnvironmentNotice(const QString& message);

}  // namespace dz::ui::testing
