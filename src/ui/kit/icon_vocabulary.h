#pragma once
// The application's closed icon vocabulary. Screens name icons by short names of their own
// ("search", "cloudOff", "truck" ...); one table turns each name into a symbol name, and the
// symbol into the bundled SVG that draws it. Pure functions over constant tables; safe from any
// thread.
#include <span>
#include <string_view>

namespace dz::ui {

// The symbol name for an application icon name: exact, case-sensitive comparison with each
// vocabulary entry in table order; "questionmark" for any name outside the vocabulary.
std::string_view iconSymbolName(std::string_view name);

// The resource path (":/dz/icons/<file>.svg") of the drawing for a symbol name as returned by
// iconSymbolName; the question-mark drawing for any other symbol.
std::string_view iconResourceForSymbol(std::string_view symbol);

// Every name of the vocabulary, in table order (65 names).
std::span<const std::string_view> iconVocabulary();

// The glyph of an icon is drawn at this fraction of the side of its square box.
inline constexpr double kIconGlyphScale = 0.92;

}  // namespace dz::ui
