#include "store/stock_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace dz::store {
namespace {

struct StockRuleCase {
  std::string status;
  std::string mode;
  bool consumes;
};

TEST(StockRule, DecidesWhichOrdersConsumeStock) {
  const StockRuleCase cases[] = {
      {"delivered", "van", true},
      {"delivered", "delivery", true},  // delivered consumes in any mode
      {"delivered", "", true},
      {"confirmed", "van", true},
      {"confirmed", "VAN", true},       // not "delivery", so counts as van
      {"confirmed", "pickup", true},    // unknown mode counts as van
      {"confirmed", "", true},
      {"confirmed", "delivery", false},  // confirmed for later delivery: not yet
      {"confirmed", "Delivery", true},   // only exactly "delivery" defers
      {"Delivered", "van", false},       // status comparison is case-sensitive
      {"CONFIRMED", "van", false},
      {"pending", "van", false},
      {"pending", "delivery", false},
      {"cancelled", "van", false},
      {"", "van", false},
      {"shipped", "van", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDeliveredOrConfirmedVan(c.status, c.mode), c.consumes)
        << "status \"" << c.status << "\", mode \"" << c.mode << "\"";
  }
}

}  // namespace
}  // namespace dz::store
