#pragma once
// Whether a value read from storage can stand for an amount of money. Pure; safe from any
// thread.
#include "model/money_sum.h"

namespace dz::model {

// True when `amount` is finite and within what MoneySum holds in whole millionths: below 2^62
// millionths either side of 0, about 4.6·10^12 of the currency, far above any price, discount,
// total or payment of a nine-digit tenant. An infinity (a sync that wrote 9e999 stores one), a
// NaN or 1e300 is not an amount: a row holding one is corrupt, and no balance is made of it.
inline bool isMoneyAmount(double amount) { return moneyMicros(amount).has_value(); }

}  // namespace dz::model
