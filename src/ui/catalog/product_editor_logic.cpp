/*
 * Decides the product editor's form, photo and stock questions as free functions that keep no
 * state: each answer depends on the arguments alone. The price path has two steps: a character
 * check turns away text that is not digits, separators and a leading sign, and the model layer
 * then does the reading and the remaining form checks. The stock rows join two inputs, locations
 * by their order and quantities by product id and then location id.
 */
#include "ui/catalog/product_editor_logic.h"

#include <algorithm>

#include "model/money_amount.h"
#include "model/number_format.h"
#include "model/product_form.h"
#include "model/unicode_text.h"
#include "ui/catalog/catalog_texts.h"

namespace dz::ui {

namespace {

// Digits (after normalisation), "." and "," only, with at most a leading sign: the shapes a
// rep types as a price. Letters (exponents, hexadecimal, "inf", "nan") never pass.
bool isPlainDecimal(std::string_view text) {
  // Checks characters, not the number's shape: "-5" passes and "5-" fails, while an empty text or
  // "1.2.3" passes and is left to validateProductForm.
  const std::string candidate = model::normalizeDigits(model::trimWhitespace(text));
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    const char c = candidate[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' || c == ',') continue;
    if ((c == '-' || c == '+') && i == 0) continue;
    return false;
  }
  return true;
}

}  // namespace

std::string initialPriceText(double price, int decimals) {
  // Zero, negative and NaN prices all fail this comparison and give an empty field.
  return price > 0 ? model::formatNumber(price, decimals) : std::string();
}

std::optional<double> readPriceText(std::string_view text) {
  return model::readTypedAmount(model::trimWhitespace(text)).value;
}

std::optional<std::string> productFormMessage(std::string_view name, std::string_view priceText,
                                              bool hasStockLocation) {
  // A blank name skips this check, so that "1e3" without a name goes on to validateProductForm,
  // which puts the missing name first.
  if (!model::trimWhitespace(name).empty() && !isPlainDecimal(priceText)) {
    return std::string(catalog_texts::kInvalidPrice);
  }
  return model::validateProductForm(name, priceText, hasStockLocation);
}

PhotoTile photoTileContent(bool hasPicked, bool hasPending, std::string_view imagePath) {
  if (hasPicked) return PhotoTile::picked;
  if (hasPending) return PhotoTile::pending;
  if (!imagePath.empty()) return PhotoTile::stored;
  return PhotoTile::placeholder;
}

std::vector<StockRow> stockRows(const std::vector<store::SyncedLocation>& locations,
                                const std::map<std::string, store::ProductAvailability>& byProduct,
                                const std::string& productId) {
  const auto availability = byProduct.find(productId);
  std::vector<StockRow> rows;
  for (const auto& location : locations) {
    if (!location.isActive) continue;
    std::int64_t qty = 0;
    // A product without availability and a location without an entry both keep the 0, so an active
    // location still gets its row.
    if (availability != byProduct.end()) {
      const auto at = availability->second.byLocation.find(location.id);
      if (at != availability->second.byLocation.end()) qty = at->second;
    }
    rows.push_back({location.id, location.name, qty});
  }
  return rows;
}

std::int64_t transferQuantity(std::optional<std::int64_t> current) {
  return std::max<std::int64_t>(current.value_or(0), 1);
}

}  // namespace dz::ui
