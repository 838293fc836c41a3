#include "store/edit_cart.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "model/cash_rounding.h"
#include "model/money_amount.h"
#include "model/registries.h"
#include "model/utf8_clamp.h"
#include "store/rep_discounts.h"

namespace dz::store {

namespace {

constexpr const char* kEditTitle = "تعديل الطلب";

std::int64_t qtyOr0(const std::map<std::string, std::int64_t>& qtys, const std::string& id) {
  const auto found = qtys.find(id);
  return found == qtys.end() ? 0 : found->second;
}

std::int64_t sumAtLocation(const std::string& productId, const std::string& locationId,
                           const std::vector<InventoryCacheRow>& cache) {
  std::int64_t sum = 0;
  for (const auto& row : cache) {
    if (row.productId == productId && row.locationId == locationId) sum += row.qty;
  }
  return sum;
}

}  // namespace

EditCart::EditCart(std::shared_ptr<EditCartHost> app, model::Order order,
                   const model::Shop& customer)
    : app_(std::move(app)),
      order_(std::move(order)),
      customerId_(customer.id),
      customerName_(customer.name),
      initial_(valuesOf(order_)),
      current_(initial_),
      self_(std::make_shared<EditCart*>(this)) {
  boost::asio::co_spawn(app_->mainExecutor(),
                        loadPriorSources(self_, app_, order_.id),
                        [](std::exception_ptr error) {
                          if (error) std::rethrow_exception(error);
                        });
}

EditCart::Values EditCart::valuesOf(const model::Order& order) {
  Values values;
  for (const auto& item : order.items) {
    // A line that cannot be read has no quantity or price to edit from; the order's edit is
    // refused as a whole (AppState::editOrder), so it starts without the line.
    if (item.unreadable) continue;
    // Several items of one product become one line holding all their units.
    values.qtys[item.productId] += item.qty;
    if (item.unitPrice) values.priceOverrides[item.productId] = *item.unitPrice;
    if (!item.note.empty()) values.notes[item.productId] = item.note;
  }
  // An order without a readable total starts the edit without a discount; its edit is refused.
  values.discount = repDiscountOn(order, std::nullopt).value_or(0);
  values.orderNote = order.note;
  return values;
}

boost::asio::awaitable<void> EditCart::loadPriorSources(std::weak_ptr<EditCart*> cart,
                                                        std::shared_ptr<EditCartHost> app,
                                                        std::string orderId) {
  if (cart.expired()) co_return;
  std::map<std::string, std::string> sources;
  try {
    sources = co_await app->orderSaleSources(orderId);
  } catch (...) {
    // Without the earlier sources the stock check falls back to the inventory alone.
    sources.clear();
  }
  std::optional<model::RecordedRepDiscount> recorded;
  if (!cart.expired()) {
    try {
      recorded = co_await app->recordedRepDiscount(std::move(orderId));
    } catch (...) {
      // Without the record the discount stays as recovered from the order's amounts.
      recorded.reset();
    }
  }
  const auto self = cart.lock();
  if (!self) co_return;
  EditCart& edit = **self;
  const std::optional<double> recordedDiscount =
      recorded ? repDiscountOn(edit.order_, recorded) : std::nullopt;
  if (recordedDiscount) {
    const double discount = *recordedDiscount;
    // A discount the rep has already set while the record was read is theirs to keep.
    if (edit.current_.discount == edit.initial_.discount) edit.current_.discount = discount;
    edit.initial_.discount = discount;
  }
  edit.priorSource_ = std::move(sources);
  edit.priorSourceLoaded_ = true;
  edit.changed_();
}

std::string EditCart::title() const {
  if (order_.number.empty()) return kEditTitle;
  return std::string(kEditTitle) + " " + order_.number;
}

std::vector<CartLine> EditCart::lines() const {
  std::vector<CartLine> result;
  for (const auto& [productId, qty] : current_.qtys) {
    if (qty > 0) result.push_back({productId, qty});
  }
  return result;
}

std::int64_t EditCart::qty(const std::string& productId) const {
  const auto found = current_.qtys.find(productId);
  return found == current_.qtys.end() ? 0 : found->second;
}

void EditCart::setQty(const std::string& productId, std::int64_t qty) {
  if (qty < 1) {
    current_.qtys.erase(productId);
    current_.priceOverrides.erase(productId);
    current_.notes.erase(productId);
  } else {
    // More units than the order's amounts can hold are refused and the line keeps its
    // quantity; fewer are always taken.
    Values next = current_;
    next.qtys[productId] = qty;
    if (qty > qtyOr0(current_.qtys, productId) && !held(next)) {
      app_->refuseAmountTooLarge();
      return;
    }
    current_.qtys[productId] = qty;
  }
  changed_();
}

bool EditCart::held(const Values& values) {
  const auto& catalogue = model::catalogProductIndex();
  std::vector<model::HeldLine> lines;
  lines.reserve(values.qtys.size());
  for (const auto& [productId, qty] : values.qtys) {
    const auto product = catalogue.find(productId);
    // A catalogue price that cannot be read holds no line (NaN is no amount).
    constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();
    const double list =
        product == catalogue.end() ? 0.0 : product->second.price.value_or(kNoFigure);
    const auto override = values.priceOverrides.find(productId);
    lines.push_back(
        {list, override == values.priceOverrides.end() ? list : override->second, qty});
  }
  return model::cartAmountsHeld(lines, 0);
}

void EditCart::setDiscount(double discount) {
  // An infinite or too large discount could not be stored or summed: refused, the old one stays.
  if (discount > 0 && !model::isMoneyAmount(discount)) {
    app_->refuseAmountTooLarge();
    return;
  }
  current_.discount = std::isfinite(discount) && discount >= 0 ? discount : 0;
  changed_();
}

void EditCart::setOrderNote(const std::string& note) {
  current_.orderNote = model::clampToUTF8Bytes(note, kOrderNoteByteLimit);
  changed_();
}

std::string EditCart::lineNote(const std::string& productId) const {
  const auto found = current_.notes.find(productId);
  return found == current_.notes.end() ? std::string() : found->second;
}

void EditCart::setLineNote(const std::string& productId, const std::string& note) {
  std::string clamped = model::clampToUTF8Bytes(note, kLineNoteByteLimit);
  if (clamped.empty()) {
    current_.notes.erase(productId);
  } else {
    current_.notes[productId] = std::move(clamped);
  }
  changed_();
}

std::optional<double> EditCart::priceOverride(const std::string& productId) const {
  const auto found = current_.priceOverrides.find(productId);
  if (found == current_.priceOverrides.end()) return std::nullopt;
  return found->second;
}

double EditCart::effectivePrice(const std::string& productId, double catalogPrice) const {
  return priceOverride(productId).value_or(catalogPrice);
}

void EditCart::setPriceOverride(const std::string& productId, std::optional<double> price) {
  if (!price) {
    current_.priceOverrides.erase(productId);
  } else if (std::isfinite(*price)) {
    Values next = current_;
    next.priceOverrides[productId] = *price;
    if (!held(next)) {
      app_->refuseAmountTooLarge();
      return;
    }
    current_.priceOverrides[productId] = *price;
  } else {
    // A NaN price would pass every comparison with the minimum price and reach the order.
    return;
  }
  changed_();
}

std::int64_t EditCart::availableAtSource(const std::string& productId,
                                         const std::vector<InventoryCacheRow>& cache) const {
  const auto source = priorSource_.find(productId);
  if (source != priorSource_.end() && !source->second.empty()) {
    return sumAtLocation(productId, source->second, cache);
  }

  std::optional<std::int64_t> largest;
  for (const auto& row : cache) {
    if (row.productId == productId && (!largest || row.qty > *largest)) largest = row.qty;
  }
  if (largest && *largest > 0) return *largest;

  // The product was not sold before: judge it at the location the order's first earlier sale
  // came from.
  if (priorSource_.empty() || priorSource_.begin()->second.empty()) return 0;
  return sumAtLocation(productId, priorSource_.begin()->second, cache);
}

bool EditCart::hasStockShortage() const {
  if (!priorSourceLoaded_) return false;

  // The edit gives back everything the order consumed before it re-plans, so all the order's
  // units of a product count as available to it.
  std::map<std::string, std::int64_t> held;
  for (const auto& item : order_.items) held[item.productId] += item.qty;

  const auto& cache = app_->inventoryCache();
  for (const auto& line : lines()) {
    const auto heldHere = held.find(line.productId);
    const std::int64_t heldQty = heldHere == held.end() ? 0 : heldHere->second;
    if (availableAtSource(line.productId, cache) + heldQty < line.qty) return true;
  }
  return false;
}

boost::asio::awaitable<bool> EditCart::confirm() {
  co_return co_await boost::asio::co_spawn(app_->mainExecutor(), commit(),
                                           boost::asio::use_awaitable);
}

boost::asio::awaitable<bool> EditCart::commit() {
  std::vector<OrderItemWrite> items;
  const auto& catalog = model::catalogProductIndex();
  for (const auto& [productId, qty] : current_.qtys) {
    if (qty <= 0) continue;
    OrderItemWrite item;
    item.productId = productId;
    item.qty = qty;
    if (const auto price = priceOverride(productId)) {
      item.unitPrice = *price;
    } else if (const auto product = catalog.find(productId); product != catalog.end()) {
      // A catalogue price that cannot be read is written as no price at all: the order's edit
      // refuses the line (AppState::editOrder) rather than store a made-up one.
      item.unitPrice = product->second.price.value_or(std::numeric_limits<double>::quiet_NaN());
    }
    item.note = model::clampToUTF8Bytes(lineNote(productId), kLineNoteByteLimit);
    items.push_back(std::move(item));
  }
  if (items.empty()) co_return false;

  std::string note = model::clampToUTF8Bytes(current_.orderNote, kOrderNoteByteLimit);
  bool saved = false;
  try {
    saved = co_await app_->editOrder(order_, customerId_, std::move(items), std::move(note),
                                     /*suppressPaymentAdjustPrompt=*/false, current_.discount);
  } catch (...) {
    // The host has already logged the failure and told the rep.
    saved = false;
  }
  co_return saved;
}

void EditCart::clear() {
  current_ = initial_;
  changed_();
}

boost::asio::awaitable<bool> EditCart::saveDraft() { co_return false; }

}  // namespace dz::store
