#include "model/money_amount.h"

#include <algorithm>

namespace dz::model {

bool cartAmountsHeld(std::span<const HeldLine> lines, double discount) {
  if (!isMoneyAmount(discount)) return false;
  MoneySum gross;
  for (const HeldLine& line : lines) {
    if (!moneyLine(line.listPrice, line.qty) || !moneyLine(line.unitPrice, line.qty)) {
      return false;
    }
    gross.addTimes(std::max(line.listPrice, line.unitPrice), line.qty);
  }
  return isMoneyAmount(gross.value());
}

}  // namespace dz::model
