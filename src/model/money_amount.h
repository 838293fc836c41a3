#pragma once
// Whether a value can stand for an amount of money, and the amount of a priced line within that
// bound. The one bound every amount is held to: where a rep types it, where the app places or
// records it, and where the store reads it back. Pure; safe from any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/money_sum.h"

namespace dz::model {

// True when `amount` is finite and within what MoneySum holds in whole millionths: below 2^62
// millionths either side of 0, about 4.6·10^12 of the currency, far above any price, discount,
// total or payment of a nine-digit tenant. An infinity (a sync that wrote 9e999 stores one), a
// NaN or 1e300 is not an amount: a row holding one is unreadable, and no balance is made of it.
inline bool isMoneyAmount(double amount) { return moneyMicros(amount).has_value(); }

// `qty` units at `price` (moneyProduct) when the price and the line's amount are both amounts of
// money; nullopt otherwise (4,700 units at 999,999,999.99 are 4.7·10^12, past the bound).
inline std::optional<double> moneyLine(double price, std::int64_t qty) {
  if (!isMoneyAmount(price)) return std::nullopt;
  const double line = moneyProduct(price, qty);
  if (!isMoneyAmount(line)) return std::nullopt;
  return line;
}

// One priced line of a cart as the bound sees it: its catalogue (list) price, the unit price
// charged and its quantity.
struct HeldLine {
  double listPrice = 0;
  double unitPrice = 0;
  std::int64_t qty = 0;
};

// True when a cart of `lines` with the order `discount` holds only amounts of money: each line
// at its list price and at its unit price (moneyLine), the gross Σ max(list, unit) × qty, and
// the discount. What a placement and an edit accept; an entry that would make it false is
// refused where it is typed.
bool cartAmountsHeld(std::span<const HeldLine> lines, double discount);

// An amount as a rep types it into any amount field (a payment, a cart's discount, a price on
// the price sheet, the product editor or the scanner's not-found sheet), read once and held to
// the bound once.
struct TypedAmount {
  std::optional<double> value;  // the number the text denotes; nullopt when it denotes none
  bool tooLarge = false;        // the number is no amount of money (isMoneyAmount)

  // The amount, when the text denotes one within the bound.
  std::optional<double> amount() const {
    return value && !tooLarge ? value : std::nullopt;
  }
};

// Reads `text`: Arabic-Indic digits and the Arabic decimal separator read as their ASCII forms,
// "," and the Arabic thousands separator are grouping marks allowed only between groups of three
// digits of the whole part ("1,250" reads, "12,5" does not), and the rest must be exactly one
// decimal number: an optional sign, digits with at most one ".", and at least one digit ("5.",
// ".5" read). Nothing else reads: white space around or inside it, an exponent, a hexadecimal
// form, "inf", "nan", an empty text, or a number too large to be finite. A number that reads
// but is past the bound (five trillion, a one and three hundred zeros) is `tooLarge`, which every
// field refuses with the same message.
TypedAmount readTypedAmount(std::string_view text);

}  // namespace dz::model
