/*
 * Keeps two bounded queues, the presses in hand and the tokens used, so that a press that ended
 * still has its name refused.
 */
#include "ui/admin/link_presses.h"

#include <algorithm>

namespace dz::ui {
namespace {

// Tokens remembered as used: far more than presses are ever kept.
constexpr std::size_t kMostUsedTokens = 256;

}  // namespace

bool LinkPresses::begun(const QString& token) {
  if (std::find(usedTokens_.begin(), usedTokens_.end(), token) != usedTokens_.end()) return false;
  usedTokens_.push_back(token);
  while (usedTokens_.size() > kMostUsedTokens) usedTokens_.pop_front();
  // A 17th press pushes the oldest out of hand, but its token stays in usedTokens_.
  inHand_.push_back(token);
  while (inHand_.size() > kMostKept) inHand_.pop_front();
  return true;
}

void LinkPresses::handled(const QString& token) {
  std::erase(inHand_, token);
}

bool LinkPresses::inHand(const QString& token) const {
  return std::find(inHand_.begin(), inHand_.end(), token) != inHand_.end();
}

}  // namespace dz::ui
