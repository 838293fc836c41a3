/*
 * Pins down the identity, equality and hashing of statement lines and ageing values, and the state
 * of an empty ledger. Copies share an id, so the tests copy a line whenever they need the other
 * fields to decide the comparison.
 */
#include "model/ledger.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace dz::model {
namespace {

TEST(Ledger, EveryLineHasItsOwnIdentity) {
  const LedgerEntry first(kLedgerOrderType, "2025-03-01", 100, "ORD-7", 3);
  const LedgerEntry second(kLedgerOrderType, "2025-03-01", 100, "ORD-7", 3);
  EXPECT_NE(first.id(), second.id());
  EXPECT_NE(first, second);  // same data, different builds

  const LedgerEntry copy = first;
  EXPECT_EQ(copy, first);
  EXPECT_EQ(std::hash<LedgerEntry>{}(copy), std::hash<LedgerEntry>{}(first));
  std::set<Uuid> ids;
  for (int i = 0; i < 100; ++i) ids.insert(LedgerEntry(kLedgerPaymentType, "", 1, "").id());
  EXPECT_EQ(ids.size(), 100u);
}

TEST(Ledger, EqualityCoversTheChangeableFields) {
  const LedgerEntry entry(kLedgerPaymentType, "2025-03-01", 20, "PAY-1", 0, "نقدي", true, -5);
  // Each change sets one field to a value other than the entry's own; a field left out of the
  // equality would fail here.
  const std::function<void(LedgerEntry&)> changes[] = {
      [](LedgerEntry& e) { e.setCount(1); },
      [](LedgerEntry& e) { e.setMethod("شيك"); },
      [](LedgerEntry& e) { e.setPending(false); },
      [](LedgerEntry& e) { e.setBalAfter(-4); },
  };
  for (const auto& change : changes) {
    LedgerEntry changed = entry;
    change(changed);
    EXPECT_NE(changed, entry);
  }
}

TEST(Ledger, TextsCompareCanonicallyAndZeroesHashAlike) {
  // One text holds è as a single code point, the other as e plus a combining grave accent. The
  // balances are 0.0 and -0.0, which compare equal and so must hash alike.
  LedgerEntry composed(kLedgerPaymentType, "2025-03-01", 0, "", 0, "ch\u00E8que", false, 0.0);
  LedgerEntry decomposed = composed;
  decomposed.setMethod("che\u0300que");
  decomposed.setBalAfter(-0.0);
  EXPECT_EQ(decomposed, composed);
  EXPECT_EQ(std::hash<LedgerEntry>{}(decomposed), std::hash<LedgerEntry>{}(composed));

  const Ageing positive{0.0, 10, 0.0, 5};
  const Ageing negative{-0.0, 10, -0.0, 5};
  EXPECT_EQ(positive, negative);
  EXPECT_EQ(std::hash<Ageing>{}(positive), std::hash<Ageing>{}(negative));
  EXPECT_NE(positive, (Ageing{0, 10, 5, 0}));  // the bucket matters, not just the sum
}

TEST(Ledger, AnAccountWithoutLinesOwesNothing) {
  const Ledger empty;
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.balance, 0);
  EXPECT_EQ(empty.ageing, Ageing{});
}

}  // namespace
}  // namespace dz::model
