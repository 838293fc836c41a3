#pragma once
// Small conversions the van view-models share: UTF-8 texts and location menus as QML reads
// them. GUI thread only.
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <string>
#include <vector>

#include "ui/van/van_rules.h"

namespace dz::ui::van {

inline QString qs(const std::string& text) { return QString::fromStdString(text); }
inline QString qs(const char* text) { return QString::fromUtf8(text); }

// The options as a list of {id, label} maps, in order.
inline QVariantList optionList(const std::vector<LocationOption>& options) {
  QVariantList list;
  for (const auto& option : options) {
    list.append(QVariantMap{{"id", qs(option.id)}, {"label", qs(option.label)}});
  }
  return list;
}

}  // namespace dz::ui::van
