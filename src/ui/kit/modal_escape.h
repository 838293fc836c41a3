#pragma once
// ModalEscape: what the Escape key does while a sheet, menu, dialog or cover is up
// ("ModalEscape" in Dz.Kit). Each kit modal holds one, `up` while it shows. Of the ones up in a
// window, the one that came up last is on top: Escape goes to it alone and to nothing behind it
// (no focused field, no other modal). It reports `cancelled()` when it `cancels` (its owner then
// does what its cancel does). One that does not cancel (a cover with no cancel of its own) hands
// Escape to its content: the key goes on to the focused item when that lies inside the item
// that holds the ModalEscape (a web page, a field of the cover), and to nothing when the focus
// is behind the cover. With no modal up, Escape goes where it would have gone. GUI thread only.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class ModalEscape : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

  // The modal shows. Coming up puts it on top of the others up in its window.
  Q_PROPERTY(bool up READ up WRITE setUp NOTIFY upChanged)
  // Escape cancels the modal (cancelled()); false: Escape goes on to the focused item inside the
  // modal's parent item while it is on top, and nowhere when the focus lies outside it.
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
