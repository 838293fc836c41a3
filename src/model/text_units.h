#pragma once
// Text as the rep sees it: split into user-perceived characters (extended grapheme clusters),
// and lower-cased without regard to any locale. Texts are UTF-8. Pure; safe from any thread.
#include <string>
#include <string_view>
#include <vector>

namespace dz::model {

// The user-perceived characters of `text`, in order, as views into it. Concatenated they give
// `text` back. A byte that is not valid UTF-8 forms a character of its own.
std::vector<std::string_view> graphemeClusters(std::string_view text);

// The full Unicode lower-case mapping of `text` in the root locale (so "İ" and the Kelvin sign
// map as everywhere, not as in Turkish).
std::string lowercased(std::string_view text);

}  // namespace dz::model
