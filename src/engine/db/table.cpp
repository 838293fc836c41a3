/*
 * Builds the Table value and tests names for characters not accepted in SQLite names. The
 * constructor compiles an ICU pattern that copies then share, and each check makes its own
 * matcher, which holds the search state. An ICU failure goes to fatalError rather than to the
 * caller.
 */
#include "engine/db/table.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "engine/async/fatal_error.h"

namespace dz::engine {

namespace {

std::shared_ptr<const icu::RegexPattern> compileInvalidSqliteCharacters() {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::shared_ptr<const icu::RegexPattern> pattern(icu::RegexPattern::compile(
      icu::UnicodeString(u"[\"'%,.#\\s\\[\\]]"), 0, parseError, status));
  if (U_FAILURE(status) || !pattern) {
    fatalError("Could not compile the pattern of invalid SQLite characters");
  }
  return pattern;
}

}  // namespace

// The options are filled by position, so their order must match the fields of TableOptions;
// swapped flags would still compile.
Table::Table(std::string name, std::vector<Column> columns, std::vector<Index> indexes,
             bool localOnly, bool insertOnly, std::optional<std::string> viewNameOverride,
             bool trackMetadata, std::optional<TrackPreviousValuesOptions> trackPreviousValues,
             bool ignoreEmptyUpdates)
    : name_(std::move(name)),
      columns_(std::move(columns)),
      indexes_(std::move(indexes)),
      options_{localOnly, insertOnly, trackMetadata, std::move(trackPreviousValues),
               ignoreEmptyUpdates},
      viewNameOverride_(std::move(viewNameOverride)),
      invalidSqliteCharacters_(compileInvalidSqliteCharacters()) {}

bool Table::containsInvalidSqliteCharacters(std::string_view name) const {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
  std::unique_ptr<icu::RegexMatcher> matcher(invalidSqliteCharacters_->matcher(text, status));
  if (U_FAILURE(status) || !matcher) {
    fatalError("Could not match a name against the invalid SQLite characters");
  }
  // find looks anywhere in the text, so one bad character is enough: "a.b" gives true, an empty
  // name false.
  bool found = matcher->find(status);
  if (U_FAILURE(status)) {
    fatalError("Could not match a name against the invalid SQLite characters");
  }
  return found;
}

// The pattern is left out: it would compare by address and make equal tables built separately
// differ.
bool operator==(const Table& a, const Table& b) {
  return a.name_ == b.name_ && a.columns_ == b.columns_ && a.indexes_ == b.indexes_ &&
         a.options_ == b.options_ && a.viewNameOverride_ == b.viewNameOverride_;
}

}  // namespace dz::engine
