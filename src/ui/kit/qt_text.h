#pragma once
// UTF-8 text of the kit's tables as QString.
#include <QString>

#include <string_view>

namespace dz::ui {

inline QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace dz::ui
