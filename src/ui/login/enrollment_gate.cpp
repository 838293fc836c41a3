/*
 * Finds or creates the one gate parented to a context and flips its busy flag, signalling only
 * real changes, so a repeated begin or end emits nothing.
 */
#include "ui/login/enrollment_gate.h"

#include "ui/bridge/app_context.h"

namespace dz::ui {

EnrollmentGate& EnrollmentGate::of(AppContext& context) {
  if (auto* gate = context.findChild<EnrollmentGate*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *gate;
  }
  return *new EnrollmentGate(&context);  // owned by the context
}

bool EnrollmentGate::tryBegin() {
  if (busy_) return false;
  busy_ = true;
  emit busyChanged();
  return true;
}

void EnrollmentGate::end() {
  if (!busy_) return;
  busy_ = false;
  emit busyChanged();
}

}  // namespace dz::ui
