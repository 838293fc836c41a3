#pragma once
// Small pieces the customer screens share: a shop's colour for ShopMark, amounts as money text
// in the tenant's currency, and conversions of the model's texts for QML. Main executor only.
#include <QString>
#include <QVariantMap>

#include <string>
#include <string_view>

#include "model/domain_types.h"
#include "model/tenant_settings.h"

namespace dz::ui {

inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The shop's OKLCH colour as ShopMark reads it ({l, c, h}).
QVariantMap shopMark(const model::Shop& shop);

// formatNumber of `value` with the tenant's currency decimals, a space and its currency.
std::string moneyText(const model::TenantSettings& tenant, double value);

}  // namespace dz::ui
