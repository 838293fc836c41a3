#include "ui/kit/modal_escape.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace dz::ui {

namespace {

// The modals up in one window, in the order they came up, and the filter that hands the
// window's Escape key to the last of them. A child of its window: it goes with the window.
class EscapeStack : public QObject {
 public:
  explicit EscapeStack(QQuickWindow* window) : QObject(window) {
    setObjectName(QLatin1String(kName));
    window->installEventFilter(this);
  }

  // The window's stack, made on first use.
  static EscapeStack* of(QQuickWindow* window) {
    if (auto* stack = find(window)) return stack;
    return new EscapeStack(window);
  }
  // The window's stack, or null when it has none (never made, or gone with a closing window).
  static EscapeStack* find(QQuickWindow* window) {
    // By name: the class has no meta-object of its own for a typed look-up.
    return static_cast<EscapeStack*>(
        window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
  }

  void push(ModalEscape* modal) {
    remove(modal);
    modals_.emplace_back(modal);
  }
  void remove(ModalEscape* modal) {
    std::erase_if(modals_,
                  [modal](const QPointer<ModalEscape>& m) { return m.isNull() || m == modal; });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape) return false;
    // A modal up under a hidden screen (a console not shown) is not in front of anything.
    const auto shows = [](const QPointer<ModalEscape>& m) { return m && m->isVisible(); };
    const auto top = std::find_if(modals_.rbegin(), modals_.rend(), shows);
    if (top == modals_.rend()) return false;
    // The modal may close and leave the stack from its handler: hold it apart from the vector.
    const QPointer<ModalEscape> modal = *top;
    if (!modal->cancels() && holdsFocus(modal)) return false;
    key->accept();
    if (modal->cancels() && !key->isAutoRepeat()) emit modal->cancelled();
    return true;
  }

 private:
  // The window's focused item lies inside what the modal covers (the item holding it). Asked of
  // the modal's own item, never of the focused one: that may be a foreign item (the web view's).
  static bool holdsFocus(ModalEscape* modal) {
    QQuickItem* const scope = modal->parentItem();
    QQuickItem* const focused = modal->window() ? modal->window()->activeFocusItem() : nullptr;
    return scope != nullptr && focused != nullptr && scope->isAncestorOf(focused);
  }

  static constexpr const char* kName = "dzModalEscapeStack";
  std::vector<QPointer<ModalEscape>> modals_;
};

}  // namespace

ModalEscape::ModalEscape(QQuickItem* parent) : QQuickItem(parent) {}

ModalEscape::~ModalEscape() {
  if (joined_) {
    if (auto* stack = EscapeStack::find(joined_)) stack->remove(this);
  }
}

void ModalEscape::setUp(bool up) {
  if (up == up_) return;
  up_ = up;
  follow();
  emit upChanged();
}

void ModalEscape::setCancels(bool cancels) {
  if (cancels == cancels_) return;
  cancels_ = cancels;
  emit cancelsChanged();
}

void ModalEscape::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange) follow();
}

void ModalEscape::follow() {
  QQuickWindow* const wanted = up_ ? window() : nullptr;
  if (joined_ == wanted) return;
  if (joined_) {
    if (auto* stack = EscapeStack::find(joined_)) stack->remove(this);
  }
  joined_ = wanted;
  if (joined_) EscapeStack::of(joined_)->push(this);
}

}  // namespace dz::ui
