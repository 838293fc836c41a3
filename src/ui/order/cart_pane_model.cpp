/*
 * Turns a cart and the app state into the texts, flags and line rows the pane shows, and turns
 * taps into calls on that cart. Data goes one way: an action changes the cart or a view state,
 * then refresh() rebuilds the whole View from both and publishes it with the rows and totals.
 * Nothing is drawn until a context is attached and a cart is set. Commits run as a coroutine on
 * the app's main executor, with committing_ as the gate against a second one.
 */
#include "ui/order/cart_pane_model.h"

#include <algorithm>
#include <map>
#include <utility>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "model/line_amounts.h"
#include "model/money_amount.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "store/fifo.h"
#include "ui/bridge/guarded_task.h"
#include "ui/catalog/stepper_logic.h"
#include "ui/order/amount_input.h"
#include "ui/order/discount_text.h"
#include "ui/kit/qt_text.h"
#include "ui/order/order_texts.h"

namespace dz::ui {
namespace {

namespace t = order_texts;

// Both limits count the bytes of the stored text, not its characters, and serve only the usage
// bars here. With the 0.8 threshold below, the bars appear from 400 and 1600 bytes.
constexpr double kLineNoteBytes = 500;
constexpr double kOrderNoteBytes = 2000;
// A note's usage bar shows from this share of its byte limit on.
constexpr double kGaugeThreshold = 0.8;
// The order date may be moved this many days either side of today's business day.
constexpr std::int64_t kOrderDateSpan = 30;


// The active customer's cart, only its lines of one unit or more.
std::map<std::string, std::int64_t> positiveActiveCart(const state::AppState& app) {
  // This is a copy, so dropping lines from it leaves the app state's cart as it was.
  auto cart = app.activeCart();
  std::erase_if(cart, [](const auto& line) { return line.second <= 0; });
  return cart;
}

}  // namespace

CartPaneModel::CartPaneModel(QObject* parent) : ViewModel(parent) {}

CartPaneModel::~CartPaneModel() = default;

store::CartBackend* CartPaneModel::cart() const {
  // backend_ is a QPointer and turns null when the ref is destroyed, so callers must test the
  // result before each use.
  return backend_.isNull() ? nullptr : &backend_->cart();
}

void CartPaneModel::setBackend(CartBackendRef* backend) {
  // No cart given: the app state's cart of the active customer, made once the context is known.
  if (backend == nullptr && attached()) {
    // The ref is made once and kept as a child of the pane, so going back to the default cart
    // later uses the same object. Before the context is set this branch is skipped, and attach()
    // calls again with null.
    if (appStateCart_ == nullptr) appStateCart_ = CartBackendRef::forAppState(*appContext(), this);
    backend = appStateCart_;
  }
  if (backend_ == backend) return;
  // The old cart is disconnected before the swap; otherwise its later changes would go on asking
  // for redraws of a pane that shows another cart.
  QObject::disconnect(backendConnection_);
  backend_ = backend;
  if (backend_) {
    backendConnection_ =
        connect(backend_, &CartBackendRef::changed, this, [this] { refreshes_.request(); });
  }
  emit backendChanged();
  // The new cart has sent no changed() yet, so the pane draws it directly.
  refresh();
}

void CartPaneModel::setShowsSourceControls(bool shows) {
  if (showsSourceControls_ == shows) return;
  showsSourceControls_ = shows;
  refresh();
}

void CartPaneModel::setConfirmTitle(const QString& title) {
  if (confirmTitle_ == title) return;
  confirmTitle_ = title;
  refresh();
}

void CartPaneModel::setHasClose(bool has) {
  if (hasClose_ == has) return;
  hasClose_ = has;
  // The view holds nothing derived from hasClose_; the refresh is here for refreshed(), which is
  // the property's notify signal.
  refresh();
}

void CartPaneModel::attach(AppContext& context) {
  // A cart given before the context was known is kept; only a pane without one falls back to the
  // app state's cart.
  if (backend_.isNull()) setBackend(nullptr);
  state::AppState& app = context.app();
  // Recorded before the watch starts, so that a notification carrying the same customer is not
  // taken for a switch.
  seenTab_ = app.activeTab.get();
  // One tap can change several of these, so each only asks for a redraw. The active customer is
  // watched apart because a switch also closes editors.
  bridge_.watch([this] { refreshes_.request(); }, app.tenant, app.isStoreReady, app.syncedProducts,
                app.syncedLocations, app.inventoryCache, app.cartSourceByShop,
                app.lineSourceOverrideByShop, app.carts);
  bridge_.watch([this] { applyActiveTab(); }, app.activeTab);
  QPointer<CartPaneModel> guard(this);
  // The catalogue is read through a global index and not through a watched property, so its
  // rewrites have to be picked up here.
  catalogueChanged_ = app.objectChanged.connect([guard] {
    if (!guard.isNull()) guard->refreshes_.request();
  });
  refresh();
}

void CartPaneModel::applyActiveTab() {
  const std::string& tab = appContext()->app().activeTab.get();
  if (seenTab_ == tab) return;
  seenTab_ = tab;
  // Draws the new customer's cart first. The discount field is then synced explicitly, because
  // refresh() does so only when the amount differs: two customers with a discount of 5 each would
  // not trigger it.
  refresh();
  syncDiscountText();
  setViewState(showDisc_, false);
  setViewState(expandedNote_, QString());
  // Needed a second time, since the rows were built while expandedNote_ was still set and noteOpen
  // comes from it.
  refresh();
}

void CartPaneModel::refresh() {
  // Reported before the early return below, so a refresh that finds nothing to draw counts as done
  // too.
  refreshes_.done();
  store::CartBackend* c = cart();
  if (!attached() || c == nullptr) return;
  state::AppState& app = appContext()->app();
  const model::TenantSettings& tenant = app.tenant.get();
  const int decimals = static_cast<int>(tenant.currencyDecimals);
  const QString currency = toQString(tenant.currency);
  const auto amount = [decimals](double value) {
    return toQString(model::formatNumber(value, decimals));
  };
  const auto money = [&](double value) {
    return toQString(model::formatMoney(value, decimals, tenant.currency));
  };

  // Starts from defaults on every pass, so a field that a branch below leaves out is empty or
  // false and doesn't keep its last value.
  View v;
  const std::vector<store::CartLine> cartLines = c->lines();
  v.title = toQString(c->title());
  v.totalQuantity = dz::ui::totalQuantity(cartLines);
  v.quantityPillText = QString::number(v.totalQuantity) + toQString(t::kPiecesSuffix);
  v.clearMessage = toQString(t::kClearMessagePrefix) + v.title + toQString(t::kClearMessageSuffix);
  const std::optional<double> balance = c->balance();
  v.bannerRefused = !balance;
  // An unreadable balance shows the banner as well, in its refused form. A balance that would
  // write as 0 at the tenant's decimals shows none.
  v.showBanner = !balance || model::isAboveZeroAt(*balance, decimals);
  // The banner's sentence wraps: its amount moves to the next line whole.
  if (balance) {
    v.bannerAmountText = toQString(model::formatMoneyInText(*balance, decimals, tenant.currency));
  }
  v.isEmpty = cartLines.empty();
  v.emptyMessage = toQString(t::kEmptyMessagePrefix) + v.title + toQString(t::kEmptyMessageSuffix);

  std::string cartSource;
  std::map<std::string, std::int64_t> activeCart;
  if (showsSourceControls_) {
    cartSource = app.activeCartSource();
    // Stock sources belong to the app state's active cart, so these figures come from there and
    // not from `c`.
    activeCart = positiveActiveCart(app);
    const std::string name = app.locationName(cartSource);
    v.showSourceButton = !cartLines.empty();
    v.sourceName = name.empty() ? toQString(t::kChooseLocation) : toQString(name);
    // Without a chosen source there is nothing to fall short of, so the warning stays off.
    v.sourceShort = !cartSource.empty() &&
                    !store::locationCoversCart(cartSource, activeCart, app.inventoryCache.get());
  }

  const auto& products = model::catalogProductIndex();
  std::vector<CartLineRow> rows;
  rows.reserve(cartLines.size());
  std::vector<PricedCartLine> priced;
  priced.reserve(cartLines.size());
  // False once a line's price cannot be read or an amount is past what a sum holds: the totals
  // and the confirm button then show no figure, and placing says why.
  bool figuresKnown = true;
  const QString noFigure = toQString(t::kNoFigure);
  for (const store::CartLine& line : cartLines) {
    CartLineRow r;
    r.productId = toQString(line.productId);
    r.qty = line.qty;
    const std::string note = c->lineNote(line.productId);
    r.note = toQString(note);
    r.hasNote = !note.empty();
    r.noteA11y = toQString(r.hasNote ? t::kEditLineNote : t::kAddLineNote);
    r.noteOpen = expandedNote_ == r.productId;
    // size() counts bytes, and an Arabic letter takes two in UTF-8: 200 of them are 400 bytes, a
    // share of 0.8, and the bar appears.
    const double noteShare = static_cast<double>(note.size()) / kLineNoteBytes;
    r.noteGaugeVisible = noteShare >= kGaugeThreshold;
    r.noteGaugeValue = std::min(noteShare, 1.0);

    const auto product = products.find(line.productId);
    if (product != products.end()) {
      const model::Product& p = product->second;
      // A price the store could not read enters the sums as NaN, which no check takes for an
      // amount: the line and the totals then show no figure.
      const double list = p.price.value_or(std::numeric_limits<double>::quiet_NaN());
      const double effective = c->effectivePrice(line.productId, list);
      // Lines outside the catalogue are added too, further down, so that the totals cover the
      // whole cart.
      priced.push_back({list, effective, line.qty});
      r.inCatalog = true;
      r.name = toQString(p.name);
      r.pack = toQString(p.pack);
      r.imagePath = toQString(p.imagePath);
      r.category = toQString(p.cat);
      r.abbr = toQString(p.abbr);
      r.showPrice = true;
      r.lowered = effective < list;
      r.catalogPriceText = amount(list);
      r.priceText = amount(effective);
      r.showLineTotal = true;
      r.lineTotalText = amount(model::lineAmounts(list, effective, line.qty).net);
      // Both prices are tested with the quantity, because the subtotal is summed from the one and
      // the total from the other.
      if (p.unreadable || !model::moneyLine(list, line.qty) ||
          !model::moneyLine(effective, line.qty)) {
        figuresKnown = false;
        r.lowered = false;
        r.catalogPriceText = noFigure;
        r.lineTotalText = noFigure;
        // A price that is good by itself stays visible when only its product with the quantity is
        // too large; the line total alone loses its figure then.
        if (p.unreadable || !model::isMoneyAmount(effective)) r.priceText = noFigure;
      }
      r.priceA11y = toQString(t::kEditPricePrefix) + r.name;
      if (showsSourceControls_) {
        const std::string source = app.lineSource(line.productId);
        r.showSourceControl = true;
        // Compares the resulting sources, so a line set explicitly to the cart's own source does
        // not count as having its own.
        r.ownSource = source != cartSource;
        r.sourceChipText = toQString(t::kFromPrefix) + toQString(app.locationName(source));
      }
    } else {
      // There is no catalogue price to pass, so 0 takes its place, and the row shows a price only
      // if the cart answers with one above 0.
      const double effective = c->effectivePrice(line.productId, 0);
      priced.push_back({0, effective, line.qty});
      r.name = toQString(t::kNotInCatalog);
      r.showPrice = effective > 0;
      r.priceText = amount(effective);
      r.showLineTotal = effective > 0;
      r.lineTotalText = amount(model::lineAmounts(0, effective, line.qty).net);
      if (!model::moneyLine(effective, line.qty)) {
        figuresKnown = false;
        r.lineTotalText = noFigure;
        if (!model::isMoneyAmount(effective)) r.priceText = noFigure;
      }
    }
    rows.push_back(std::move(r));
  }

  const double discount = c->discount();
  totals_ = cartTotals(priced, discount, tenant);
  // Lines that each hold a valid amount can still add up to one that isn't, so the sums are
  // checked again.
  figuresKnown = figuresKnown && model::isMoneyAmount(totals_.gross) &&
                 model::isMoneyAmount(totals_.total);
  v.currency = currency;
  v.subtotalText = figuresKnown ? amount(totals_.gross) : noFigure;
  // A discount row or chip shows exactly when its amount does not write as 0.
  v.showItemDiscount = figuresKnown && model::isAboveZeroAt(totals_.perLine, decimals);
  // Negated so that it reads as a deduction: 5 off is written as -5.
  v.itemDiscountText = amount(-totals_.perLine);
  v.totalText = figuresKnown ? amount(totals_.total) : noFigure;
  v.hasDiscount = model::isAboveZeroAt(discount, decimals);
  v.discountText = amount(discount);

  v.isNewOrder = c->isNewOrder();
  if (v.isNewOrder) {
    const std::string today = model::businessDayString(tenant.timezone, app.now());
    // The day is taken in the tenant's time zone, not the device's. With today at 15 June the
    // picker runs from 16 May to 15 July.
    v.firstDay = toQString(model::addDaysToDayString(today, -kOrderDateSpan, tenant.timezone));
    v.lastDay = toQString(model::addDaysToDayString(today, kOrderDateSpan, tenant.timezone));
    v.orderDay = toQString(c->orderDate());
    v.fulfillmentMode = toQString(model::toString(c->fulfillmentMode()));
  }
  const std::string orderNote = c->orderNote();
  v.orderNote = toQString(orderNote);
  const double orderNoteShare = static_cast<double>(orderNote.size()) / kOrderNoteBytes;
  v.orderNoteGaugeVisible = orderNoteShare >= kGaugeThreshold;
  v.orderNoteGaugeValue = std::min(orderNoteShare, 1.0);

  // Without a customer the same button asks for one and shows no amount; tapConfirm() makes the
  // same distinction.
  const bool hasCustomer = !c->customerId().empty();
  if (hasCustomer) {
    v.confirmIcon = QStringLiteral("checkCircle");
    v.confirmHeading = confirmTitle_.isEmpty() ? toQString(t::kConfirmOrder) : confirmTitle_;
    if (figuresKnown) {
      v.confirmAmount = money(totals_.total);
      v.confirmLabel = v.confirmHeading + toQString(t::kTitleSeparator) + v.confirmAmount;
    } else {
      v.confirmLabel = v.confirmHeading;
    }
  } else {
    v.confirmIcon = QStringLiteral("store");
    v.confirmLabel = toQString(t::kChooseCustomer);
    v.confirmHeading = v.confirmLabel;
  }
  // Includes committing_, so whoever changes that flag must refresh afterwards, as setCommitting()
  // does.
  v.commitEnabled = app.isStoreReady.get() && !committing_ && c->isReady();
  v.showDraft = v.isNewOrder && hasCustomer && v.totalQuantity > 0;
  v.shortageMessage = toQString(confirmTitle_.isEmpty() ? t::kShortageMessageNew : t::kShortageMessageEdit);
  v.shortageAction = confirmTitle_.isEmpty() ? toQString(t::kConfirmSale) : confirmTitle_;

  // Each source sheet needs both its view state and the controls switched on, so turning the
  // controls off closes an open one.
  v.cartSourceSheetOpen = showSourcePicker_ && showsSourceControls_;
  v.lineSourceSheetOpen = !lineOverrideProductId_.isEmpty() && showsSourceControls_;
  v.priceSheetOpen = !priceEditProductId_.isEmpty();
  if (showsSourceControls_) {
    v.sheetShopId = toQString(app.activeTab.get());
    for (const auto& [productId, qty] : activeCart) {
      v.sheetCart.insert(toQString(productId), QVariant::fromValue<qint64>(qty));
    }
    const auto lineQty = activeCart.find(lineOverrideProductId_.toStdString());
    // A product that is not in the active cart, or has no units there, gives 0.
    v.lineSheetQty = lineQty == activeCart.end() ? 0 : static_cast<int>(lineQty->second);
  }

  // Rows and view are both in place before refreshed() goes out, so a handler that reads either
  // gets the same state of the cart.
  lines_.setRows(std::move(rows));
  view_ = std::move(v);
  emit refreshed();

  // The discount changed (or the pane has just started): the field follows it.
  if (seenDiscount_ != discount) {
    seenDiscount_ = discount;
    syncDiscountText();
  }
}

void CartPaneModel::syncDiscountText() {
  store::CartBackend* c = cart();
  if (!attached() || c == nullptr) return;
  const int decimals = static_cast<int>(appContext()->app().tenant->currencyDecimals);
  // The qualified name is needed: inside the class, the member of the same name hides the free
  // function.
  setDiscText(toQString(dz::ui::syncDiscountText(discText_.toStdString(), c->discount(), decimals)));
}

void CartPaneModel::setDiscText(QString text) { setViewState(discText_, std::move(text)); }

void CartPaneModel::setViewState(bool& field, bool value) {
  // Emitting only on a real change matters because all view states share one notify signal, and
  // each emission makes QML read them all again.
  if (field == value) return;
  field = value;
  emit viewStateChanged();
}

void CartPaneModel::setViewState(QString& field, QString value) {
  if (field == value) return;
  field = std::move(value);
  emit viewStateChanged();
}

void CartPaneModel::setCommitting(bool committing) {
  // The flag comes first, since refresh() derives commitEnabled from it.
  setViewState(committing_, committing);
  refresh();
}

// ---- Header

void CartPaneModel::requestClear() { setViewState(confirmClear_, true); }

void CartPaneModel::acceptClear() {
  if (store::CartBackend* c = cart()) c->clear();
  setViewState(confirmClear_, false);
  // The cart's changed() has only marked the pane stale; this draws it now instead of after the
  // current event-loop turn.
  refreshes_.runIfDue();
}

void CartPaneModel::dismissClear() { setViewState(confirmClear_, false); }

void CartPaneModel::close() { emit closeRequested(); }

// ---- Lines

void CartPaneModel::setQty(const QString& productId, double qty) {
  // A quantity the stepper could not have sent is refused and the line keeps its quantity.
  const auto whole = quantityFromReal(qty);
  if (!whole) return;
  if (store::CartBackend* c = cart()) c->setQty(productId.toStdString(), *whole);
  refreshes_.runIfDue();
}

void CartPaneModel::toggleNote(const QString& productId) {
  // Tapping the open note closes it, and tapping another line's note moves the editor there, so at
  // most one is open.
  setViewState(expandedNote_, expandedNote_ == productId ? QString() : productId);
  refresh();
}

void CartPaneModel::setLineNote(const QString& productId, const QString& note) {
  if (store::CartBackend* c = cart()) c->setLineNote(productId.toStdString(), note.toStdString());
  refreshes_.runIfDue();
}

void CartPaneModel::openPriceEdit(const QString& productId) {
  // Set before the refresh, which derives priceSheetOpen from it.
  setViewState(priceEditProductId_, productId);
  refresh();
}

void CartPaneModel::dismissPriceEdit() {
  setViewState(priceEditProductId_, QString());
  refresh();
}

void CartPaneModel::openLineSource(const QString& productId) {
  setViewState(lineOverrideProductId_, productId);
  refresh();
}

void CartPaneModel::dismissLineSource() {
  setViewState(lineOverrideProductId_, QString());
  refresh();
}

void CartPaneModel::clearLineSource(const QString& productId) {
  // An empty source removes the line's override. It is kept in the app state, so the call goes
  // there and not to the cart.
  if (attached()) appContext()->app().setLineSource(std::nullopt, productId.toStdString());
  refreshes_.runIfDue();
}

void CartPaneModel::openSourcePicker() {
  setViewState(showSourcePicker_, true);
  refresh();
}

void CartPaneModel::dismissSourcePicker() {
  setViewState(showSourcePicker_, false);
  refresh();
}

// ---- Footer

void CartPaneModel::openDiscount() {
  store::CartBackend* c = cart();
  if (!attached() || c == nullptr) return;
  const double discount = c->discount();
  const int decimals = static_cast<int>(appContext()->app().tenant->currencyDecimals);
  // The editor opens on the cart's present discount, dropping text left from an earlier edit; 0
  // opens as an empty field.
  setDiscText(discount > 0 ? toQString(model::formatNumber(discount, decimals)) : QString());
  setViewState(showDisc_, true);
}

// Typing changes only the field; the cart's discount waits for confirmDiscount().
void CartPaneModel::editDiscountText(const QString& text) { setDiscText(text); }

void CartPaneModel::confirmDiscount() {
  store::CartBackend* c = cart();
  if (!attached() || c == nullptr) return;
  const model::TenantSettings& tenant = appContext()->app().tenant.get();
  const auto typed = readAmount(discText_.toStdString());
  const double amount = typed && *typed >= 0 ? *typed : 0.0;
  const double rounded = cashRound(tenant, amount);
  c->setDiscount(rounded);
  // A discount the cart refused (past what a sum of money holds; the cart says why) leaves the
  // editor open with the text as typed, and the cart's discount as it was.
  if (c->discount() != rounded) {
    refreshes_.runIfDue();
    return;
  }
  setDiscText(rounded > 0
                  ? toQString(model::formatNumber(rounded, static_cast<int>(tenant.currencyDecimals)))
                  : QString());
  setViewState(showDisc_, false);
  refreshes_.runIfDue();
}

void CartPaneModel::cancelDiscount() {
  if (store::CartBackend* c = cart()) c->setDiscount(0);
  setDiscText(QString());
  setViewState(showDisc_, false);
  refreshes_.runIfDue();
}

void CartPaneModel::setOrderDate(const QString& day) {
  if (store::CartBackend* c = cart()) c->setOrderDate(day.toStdString());
  refreshes_.runIfDue();
}

void CartPaneModel::setFulfillmentMode(const QString& mode) {
  const auto parsed = model::parseFulfillmentMode(mode.toStdString());
  store::CartBackend* c = cart();
  // A mode text that does not parse leaves the cart's mode as it is.
  if (parsed && c != nullptr) c->setFulfillmentMode(*parsed);
  refreshes_.runIfDue();
}

void CartPaneModel::setOrderNote(const QString& note) {
  if (store::CartBackend* c = cart()) c->setOrderNote(note.toStdString());
  refreshes_.runIfDue();
}

void CartPaneModel::tapConfirm() {
  refreshes_.runIfDue();  // the button's rule over the cart as it is now
  store::CartBackend* c = cart();
  if (c == nullptr || !view_.commitEnabled) return;
  // Asked before the stock check, so a cart without a customer leads to the chooser and never to
  // the shortage alert.
  if (c->customerId().empty()) {
    emit selectCustomerRequested();
    return;
  }
  // Nothing is committed yet; the order goes on only from acceptOversell(), which does not come
  // back through this check.
  if (c->hasStockShortage()) {
    setViewState(confirmOversell_, true);
    return;
  }
  commitOrder();
}

void CartPaneModel::acceptOversell() {
  setViewState(confirmOversell_, false);
  commitOrder();
}

void CartPaneModel::dismissOversell() { setViewState(confirmOversell_, false); }

void CartPaneModel::commitOrder() { commit(false); }

void CartPaneModel::commitDraft() {
  // Brings commitEnabled up to date before it is read. A draft skips the shortage question that
  // tapConfirm() asks.
  refreshes_.runIfDue();
  if (!view_.commitEnabled) return;
  commit(true);
}

void CartPaneModel::commit(bool draft) {
  // The flag is tested and set within one call on the GUI thread, so a second tap finds it set and
  // returns.
  if (committing_ || !attached() || backend_.isNull()) return;
  setCommitting(true);
  // The cart is held by the task itself, so the commit ends even if the pane goes first.
  auto work = [](std::shared_ptr<store::CartBackend> cart,
                 bool saveDraft) -> boost::asio::awaitable<bool> {
    if (saveDraft) co_return co_await cart->saveDraft();
    co_return co_await cart->confirm();
  }(backend_->cartPtr(), draft);
  spawnGuarded(
      appContext()->app().mainExecutor(), this, std::move(work),
      [this](bool committed) {
        // Sent while committing is still set, so the buttons stay disabled during the host's
        // reaction. An answer of false sends nothing and only frees the pane for another try.
        if (committed) emit confirmed();
        setCommitting(false);
      },
      [this](std::exception_ptr) { setCommitting(false); });
}

}  // namespace dz::ui
