#pragma once
// QML singletons that are one process-wide object: every engine gets that object and none of
// them may delete it.
#include <QJSEngine>

namespace dz::ui {

template <typename T>
T* sharedWithQml(T& object) {
  QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
  return &object;
}

}  // namespace dz::ui
