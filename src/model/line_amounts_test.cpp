// A priced line's amounts: the price it shows at, its amount, its own discount and what it
// charges, each the exact decimal, for raised, lowered and unchanged prices.
#include "model/line_amounts.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "model/testing/exact_decimal.h"

namespace dz::model {
namespace {

using test::decimal;

TEST(LineAmounts, ARaisedPriceCountsInFullAndALoweredOneShowsItsDiscount) {
  struct Case {
    const char* name;
    const char* list;
    const char* unit;
    std::int64_t qty;
    const char* price;
    const char* gross;
    const char* discount;
    const char* net;
  };
  const Case cases[] = {
      {"unchanged", "5.075", "5.075", 3, "5.075", "15.225", "0", "15.225"},
      {"raised", "10", "12.345", 5, "12.345", "61.725", "0", "61.725"},
      {"lowered", "12.345", "11.115", 5, "12.345", "61.725", "6.15", "55.575"},
      {"lowered on a half", "7.005", "6.995", 11, "7.005", "77.055", "0.11", "76.945"},
      {"lowered to nothing", "0.145", "0", 3, "0.145", "0.435", "0.435", "0"},
      {"not in the catalogue", "0", "0.075", 9, "0.075", "0.675", "0", "0.675"},
      {"no units", "5.025", "4", 0, "5.025", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    const LineAmounts line = lineAmounts(decimal(c.list), decimal(c.unit), c.qty);
    EXPECT_EQ(line, (LineAmounts{decimal(c.price), decimal(c.gross), decimal(c.discount),
                                 decimal(c.net)}))
        << c.name << ": " << line.price << " " << line.gross << " " << line.discount << " "
        << line.net;
  }
}

}  // namespace
}  // namespace dz::model
