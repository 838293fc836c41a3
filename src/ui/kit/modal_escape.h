#pragma once
// ModalEscape: what the Escape key does while a sheet, menu, dialog or cover is up
// ("ModalEscape" in Dz.Kit). Each kit modal holds one, `up` while it shows. Of the ones up in a
// window, the one that came up last is on top: Escape goes to it alone and to nothing behind it
// (no focused field, no other modal). It reports `cancelled()` when it `cancels` (its owner then
// does what its cancel does); one that does not cancel (a cover with no cancel of its own) keeps
// Escape from what lies behind and does nothing. With no modal up, Escape goes where it would
// have gone. GUI thread only.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class ModalEscape : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

  // The modal shows. Coming up puts it on top of the others up in its window.
  Q_PROPERTY(bool up READ up WRITE setUp NOTIFY upChanged)
  // Escape cancels the modal (cancelled()); false: Escape does nothing while it is on top.
  Q_PROPERTY(bool cancels READ cancels WRITE setCancels NOTIFY cancelsChanged)

 public:
  explicit ModalEscape(QQuickItem* parent = nullptr);
  ~ModalEscape() override;

  bool up() const { return up_; }
  void setUp(bool up);
  bool cancels() const { return cancels_; }
  void setCancels(bool cancels);

 signals:
  void upChanged();
  void cancelsChanged();
  // Escape was pressed while this modal was on top and it cancels.
  void cancelled();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  // Joins the stack of the window it shows in (on top), or leaves the one it was in.
  void follow();

  bool up_ = false;
  bool cancels_ = true;
  QPointer<QQuickWindow> joined_;
};

}  // namespace dz::ui
