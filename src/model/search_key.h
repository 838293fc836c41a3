#pragma once
// The key the catalogue search compares: the query and every product text it is matched
// against go through normalizeForSearch, so the common written variants of one Arabic word
// (hamza forms of alef, teh marbuta, alef maksura, vowel marks, tatweel, Arabic digits) match.
// Pure; safe from any thread.
#include <string>
#include <string_view>

namespace dz::model {

// Lower-cases the text (Unicode default mapping, no locale), folds alef variants
// (U+0622, U+0623, U+0625, U+0671) to U+0627, teh marbuta to heh, alef maksura to yeh, drops
// tatweel, the marks U+064B...U+0652 and U+0670, turns Arabic-Indic and extended digits into
// 0-9, and trims white space and line breaks from both ends.
std::string normalizeForSearch(std::string_view text);

}  // namespace dz::model
