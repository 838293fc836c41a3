#include "ui/login/pin_keys.h"

namespace dz::ui {

std::optional<PinKey> pinKeyOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  if (key == Qt::Key_Backspace) return PinKey{PinKey::Kind::erase, {}};
  if (text.size() != 1) return std::nullopt;
  const char16_t ch = text.front().unicode();
  // Western, Arabic-Indic and Eastern Arabic-Indic digits all read as the Western digit.
  for (const char16_t zero : {u'0', u'\u0660', u'\u06F0'}) {
    if (ch >= zero && ch <= zero + 9) {
      return PinKey{PinKey::Kind::digit, QString(QChar(u'0' + (ch - zero)))};
    }
  }
  return std::nullopt;
}

}  // namespace dz::ui
