#pragma once
// EnrollmentGate: lets one enrolment run at a time per window. The sign-in page, the pending
// organisation and the sign-in model's login state are one per app, so a second enrolment
// started while the first still runs (from a form the rep left and opened again) would sign in
// under the wrong organisation or replace the first one's page. Every enrolment form of a window
// shares the gate of its AppContext and shows the enrolment under way as its own working state.
//
// GUI thread only.
#include <QObject>

namespace dz::ui {

class AppContext;

class EnrollmentGate : public QObject {
  Q_OBJECT

 public:
  // The gate of `context`, made on first use; it lives as long as the context.
  static EnrollmentGate& of(AppContext& context);

  bool busy() const { return busy_; }
  // Marks an enrolment as running; false (and nothing changes) when one already runs.
  bool tryBegin();
  // Marks the running enrolment as ended.
  void end();

 signals:
  void busyChanged();

 private:
  explicit EnrollmentGate(QObject* parent) : QObject(parent) {}
  bool busy_ = false;
};

}  // namespace dz::ui
