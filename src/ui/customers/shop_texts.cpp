/*
 * Packs a shop's three colour numbers into a map for QML and formats amounts with the tenant's
 * decimals and currency; stateless.
 */
#include "ui/customers/shop_texts.h"

#include "model/number_format.h"

namespace dz::ui {

QVariantMap shopMark(const model::Shop& shop) {
  return {{QStringLiteral("l"), shop.l}, {QStringLiteral("c"), shop.c},
          {QStringLiteral("h"), shop.h}};
}

std::string moneyText(const model::TenantSettings& tenant, double value) {
  return model::formatMoney(value, static_cast<int>(tenant.currencyDecimals), tenant.currency);
}

}  // namespace dz::ui
