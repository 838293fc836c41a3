/*
 * Turns one sync snapshot and the caller's conditions into a decision about retrying.
 * decideAutoRetry runs its checks in a fixed order and the first that applies wins; it scans the
 * error text for authorisation words and works out a delay only when it schedules. Nothing is kept
 * between calls, so the caller must pass the current attempt count.
 */
#include "state/auto_retry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "model/text_units.h"

namespace dz::state {
namespace {

constexpr std::array<std::string_view, 4> kAuthorizationWords = {"unauthorized", "forbidden",
                                                                  "401", "403"};

// U8_NEXT yields a negative value for malformed UTF-8, which therefore separates words like
// punctuation does.
bool isWordCharacter(UChar32 c) { return c >= 0 && (u_isalpha(c) || u_isdigit(c)); }

// True when one of the whole words of `text` (runs of letters and digits) is `wanted`.
bool holdsAuthorizationWord(std::string_view text) {
  const std::string lower = model::lowercased(text);
  const auto length = static_cast<std::int32_t>(lower.size());
  std::string word;
  auto flush = [&] {
    const bool match = std::find(kAuthorizationWords.begin(), kAuthorizationWords.end(), word) !=
                       kAuthorizationWords.end();
    word.clear();
    return match;
  };
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(lower.data(), offset, length, c);
    if (isWordCharacter(c)) {
      word.append(lower, static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start));
    } else if (!word.empty() && flush()) {
      return true;
    }
  }
  // A word at the very end has no separator after it, so the 403 in "error 403" is matched here.
  return !word.empty() && flush();
}

}  // namespace

std::chrono::seconds autoRetryDelay(int attempt) {
  // 5 × 2^attempt passes 60 from attempt 4 on; stop doubling there so large counts cannot
  // overflow.
  std::int64_t seconds = 5;
  // Attempt 3 gives 5, 10, 20, 40; attempt 4 reaches 80 and is cut to 60.
  for (int i = 0; i < attempt && seconds < 60; ++i) seconds *= 2;
  return std::chrono::seconds(std::min<std::int64_t>(seconds, 60));
}

bool isAuthorizationFailure(const store::SyncSnapshot& snapshot) {
  const auto& text = snapshot.downloadError ? snapshot.downloadError : snapshot.uploadError;
  return text && holdsAuthorizationWord(*text);
}

AutoRetryDecision decideAutoRetry(const store::SyncSnapshot& snapshot,
                                  const AutoRetryConditions& conditions) {
  using Kind = AutoRetryDecision::Kind;
  if (snapshot.connected || !conditions.sessionReady || !conditions.reachable ||
      isAuthorizationFailure(snapshot)) {
    return {Kind::giveUp};
  }
  if (snapshot.connecting) return {Kind::unchanged};
  // Tested before retryScheduled, so a used-up count reports exhausted even while a retry is still
  // scheduled.
  if (conditions.attempt >= kMaxAutoRetryAttempts) return {Kind::exhausted};
  if (conditions.retryScheduled) return {Kind::keepWaiting};
  return {Kind::schedule, autoRetryDelay(conditions.attempt)};
}

}  // namespace dz::state
