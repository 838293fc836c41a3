#pragma once
// Typing into the kit's text fields in a ScreenWindow: the keys go to the field's own text
// input, which the field keeps inside (UIKitTextField's `input`, FramedTextField's `field`).
// Test-only; GUI thread only.
#include <QQuickItem>
#include <QString>
#include <QVariant>

#include <vector>

#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

// The item named `objectName` among the visual descendants of the window's content (delegates
// of repeaters and views are found there, not among QObject children); a visible one first.
inline QQuickItem* findVisual(ScreenWindow& window, const QString& objectName) {
  QQuickItem* any = nullptr;
  std::vector<QQuickItem*> pending{window.window().contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (item->objectName() == objectName) {
      if (item->isVisible()) return item;
      if (any == nullptr) any = item;
    }
    for (QQuickItem* child : item->childItems()) pending.push_back(child);
  }
  return any;
}

// Clicks the visual item named `objectName`; false when there is none.
inline bool clickVisual(ScreenWindow& window, const QString& objectName) {
  QQuickItem* item = findVisual(window, objectName);
  if (item == nullptr) return false;
  window.click(item);
  return true;
}

// Types `text` into the text input of the field named `objectName` (a UIKitTextField or a
// FramedTextField), giving it the name "<objectName>Input".
inline void typeIntoField(ScreenWindow& window, const QString& objectName, const QString& text) {
  QQuickItem* field = window.find(objectName);
  if (field == nullptr) return;
  if (auto* inner = field->property("field").value<QQuickItem*>()) field = inner;
  auto* input = field->property("input").value<QQuickItem*>();
  if (input == nullptr) return;
  const QString inputName = objectName + QStringLiteral("Input");
  input->setObjectName(inputName);
  window.type(inputName, text);
}

}  // namespace dz::ui::testing
