#include "ui/catalog/stepper_model.h"

#include <limits>

#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/stepper_logic.h"

namespace dz::ui {

StepperModel::StepperModel(QObject* parent) : QObject(parent) {}

void StepperModel::setQty(qint64 qty) {
  if (qtySet_ && qty == qty_) return;
  const bool first = !qtySet_;
  qtySet_ = true;
  qty_ = qty;
  // The first quantity is the text's start; later ones follow the owner.
  setText(first ? QString::number(qty)
                : QString::fromStdString(followOwner(text_.toStdString(), qty)));
  emit qtyChanged();
}

QString StepperModel::spokenLabel() const { return QString::fromUtf8(catalog_texts::kQuantity); }

void StepperModel::setLarge(bool large) {
  if (large == large_) return;
  large_ = large;
  emit largeChanged();
}

// The buttons check no bound (minus at 1 asks for 0); the owner decides what that means. The
// only guard is against wrapping past the 64-bit range.
void StepperModel::minus() {
  if (qty_ == std::numeric_limits<qint64>::min()) return;
  emit changeRequested(qty_ - 1);
}

void StepperModel::plus() {
  if (qty_ == std::numeric_limits<qint64>::max()) return;
  emit changeRequested(qty_ + 1);
}

void StepperModel::edit(const QString& text) { setText(text); }

void StepperModel::commit() {
  const StepperCommit outcome = commitTypedQuantity(text_.toStdString(), qty_);
  setText(QString::fromStdString(outcome.text));
  if (outcome.report) emit changeRequested(*outcome.report);
}

void StepperModel::discard() { setText(QString::number(qty_)); }

void StepperModel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}

}  // namespace dz::ui
