#pragma once
// The product editor's decisions that need no window: the price field's first text and how a
// typed price reads, the form's blocking message, which picture the photo tile shows, the stock
// rows and the quantity the transfer shortcut puts on the list. Pure; safe from any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/stock_records.h"

namespace dz::ui {

// The price field's text when the editor opens: the price formatted at `decimals` when it is
// above 0, else empty (a new product's 0 shows the placeholder).
std::string initialPriceText(double price, int decimals);

// The price a typed text reads as, trimmed of white space and read as every typed amount is
// (model::readTypedAmount): a plain decimal number that is finite. Exponents, hexadecimal,
// "inf" and "nan" never read, so such a text can never become the product's price. A number
// past the bound reads, and the form's message refuses it.
std::optional<double> readPriceText(std::string_view text);

// The message that blocks saving, checked in order: no name; the price text does not read
// (readPriceText); the price is past the bound ("المبلغ أكبر من الحد المسموح"); the price is
// negative; no stock location yet. nullopt when the form saves.
std::optional<std::string> productFormMessage(std::string_view name, std::string_view priceText,
                                              bool hasStockLocation);

// What the photo tile shows, the first that applies.
enum class PhotoTile { picked, pending, stored, placeholder };
PhotoTile photoTileContent(bool hasPicked, bool hasPending, std::string_view imagePath);

// One active location's quantity of the product (0 when the availability has none).
struct StockRow {
  std::string locationId;
  std::string name;
  std::int64_t qty = 0;
  friend bool operator==(const StockRow&, const StockRow&) = default;
};

// The active locations in their order, each with the product's quantity there.
std::vector<StockRow> stockRows(const std::vector<store::SyncedLocation>& locations,
                                const std::map<std::string, store::ProductAvailability>& byProduct,
                                const std::string& productId);

// The quantity the transfer shortcut sets on the list: the current one when above 1, else 1.
std::int64_t transferQuantity(std::optional<std::int64_t> current);

}  // namespace dz::ui
