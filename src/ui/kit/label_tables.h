#pragma once
// The two label tables of the view kit: what an order status (or the word "synced") and a
// fulfilment mode look like on screen. Constant tables; safe from any thread.
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/pill_kind.h"

namespace dz::ui {

struct StatusLabel {
  PillKind kind;
  std::string_view label;

  friend bool operator==(const StatusLabel&, const StatusLabel&) = default;
};

// The pill of an order status's stored text ("delivered", "confirmed", "pending", "cancelled")
// or of "synced"; nullopt for any other key, the caller chooses the fallback.
std::optional<StatusLabel> orderStatusLabel(std::string_view key);

// The label of a fulfilment mode's stored text ("van", "delivery"); nullopt for any other key.
std::optional<std::string_view> fulfillmentModeLabel(std::string_view key);

}  // namespace dz::ui
