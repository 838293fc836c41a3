/*
 * Turns a stored key into what the view kit shows for it. Each lookup parses the key with the
 * model's own parser and takes the text from `model::displayName`, so this code adds only the pill
 * kind and the word "synced", which it matches before parsing.
 */
#include "ui/kit/label_tables.h"

#include "model/domain_types.h"
#include "model/number_format.h"

namespace dz::ui {

namespace {

PillKind pillKindOf(model::OrderStatus status) {
  switch (status) {
    case model::OrderStatus::delivered: return PillKind::ok;
    case model::OrderStatus::confirmed: return PillKind::info;
    case model::OrderStatus::pending: return PillKind::warn;
    case model::OrderStatus::cancelled: return PillKind::muted;
  }
  // Reached only by a value outside the four enumerators; without a `default`, compilers can warn
  // when a new status lacks a case.
  return PillKind::info;
}

}  // namespace

std::optional<StatusLabel> orderStatusLabel(std::string_view key) {
  if (key == "synced") return StatusLabel{PillKind::ok, "متزامن"};
  const auto status = model::parseOrderStatus(key);
  if (!status) return std::nullopt;
  return StatusLabel{pillKindOf(*status), model::displayName(*status)};
}

std::optional<std::string_view> fulfillmentModeLabel(std::string_view key) {
  const auto mode = model::parseFulfillmentMode(key);
  if (!mode) return std::nullopt;
  return model::displayName(*mode);
}

}  // namespace dz::ui
