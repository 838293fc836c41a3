#pragma once
// What a key typed on a desktop keyboard does on a PIN pad (the unlock pad and the enrolment
// form's): a digit, Western or Arabic-Indic, taps that digit's key; Backspace taps the delete
// key; anything else, and any key held with Ctrl, Alt or Meta (a shortcut), is not the pad's.
#include <QString>
#include <Qt>

#include <optional>

namespace dz::ui {

struct PinKey {
  enum class Kind { digit, erase };
  Kind kind = Kind::digit;
  QString digit;  // "0" to "9" for a digit
};

// The pad key a key press stands for, from its key code, modifiers and text; none when the key
// is not the pad's. Pure.
std::optional<PinKey> pinKeyOf(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// Taps the pad's key a key press stands for: `pad.press(digit)` for a digit, `pad.deleteLast()`
// for the delete key. False, and nothing tapped, when the key is not the pad's.
template <class Pad>
bool typePinKey(Pad& pad, int key, int modifiers, const QString& text) {
  const auto typed = pinKeyOf(key, Qt::KeyboardModifiers(modifiers), text);
  if (!typed) return false;
  if (typed->kind == PinKey::Kind::erase) {
    pad.deleteLast();
  } else {
    pad.press(typed->digit);
  }
  return true;
}

}  // namespace dz::ui
