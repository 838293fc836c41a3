/*
 * Feeds the activity list, its dialogs and its print button from the app state. Changes to the
 * ledger, tab or tenant request a refresh, and refresh() rebuilds feed_, then notes which order
 * actions changed, then lays out the visible rows as maps for ActivityEntryList. User actions look
 * the item up in feed_ again and check that it still offers the action before calling the app
 * state. Two time windows guard the order buttons: one after the offered actions change, one while
 * a started action is under way. Dialogs work on copies, so a refresh does not pull their item
 * away.
 */
#include "ui/customers/activity_feed_model.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <limits>

#include "model/day_text.h"
#include "model/money_sum.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "printing/printer_manager.h"
#include "printing/receipt_builder.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"
#include "ui/kit/label_tables.h"

namespace dz::ui {

namespace texts = customers_texts;

namespace {

int pillKind(PillKind kind) { return static_cast<int>(kind); }

QVariantMap pill(std::string_view text, PillKind kind, bool dot) {
  return {{QStringLiteral("text"), qs(text)},
          {QStringLiteral("kind"), pillKind(kind)},
          {QStringLiteral("dot"), dot}};
}

// One totals row: the sign is shown apart from the absolute amount, and the currency after it,
// both from the same tenant.
QVariantMap totalsRow(const char* label, double value, const model::TenantSettings& tenant,
                      bool emphasised, bool ok) {
  const int decimals = static_cast<int>(tenant.currencyDecimals);
  // The minus is decided at the shown precision, so a value that rounds to zero gets none: -5
  // gives a minus and the amount 5, while -0.2 at 0 decimals gives no minus.
  return {{QStringLiteral("label"), qs(label)},
          {QStringLiteral("minus"),
           model::isAboveZeroAt(-value, decimals) ? qs(texts::kMinus) : QString()},
          {QStringLiteral("amount"), qs(model::formatNumber(std::abs(value), decimals))},
          {QStringLiteral("currency"), qs(tenant.currency)},
          {QStringLiteral("emphasised"), emphasised},
          {QStringLiteral("ok"), ok}};
}

}  // namespace

// ---- ActivityEntryList

int ActivityEntryList::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, which would be one of its own rows, has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ActivityEntryList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const auto& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case EntryRole:
      return row;
    case KindRole:
      return row.value(QStringLiteral("kind"));
    case FeedIdRole:
      return row.value(QStringLiteral("feedId"));
    default:
      return {};
  }
}

QHash<int, QByteArray> ActivityEntryList::roleNames() const {
  return {{EntryRole, "entry"}, {KindRole, "kind"}, {FeedIdRole, "feedId"}};
}

// Picks the least disruptive notification, so that a view can keep its delegates and scroll
// position. The same feed ids in the same order update changed rows in place, extra rows after an
// unchanged list are inserted, and everything else resets the model. The rows above must be wholly
// equal for an insert: if one of them changed while rows were added, the reset path is taken.
void ActivityEntryList::update(std::vector<QVariantMap> rows) {
  const bool sameEntries =
      rows.size() == rows_.size() &&
      std::equal(rows.begin(), rows.end(), rows_.begin(), [](const auto& a, const auto& b) {
        return a.value(QStringLiteral("feedId")) == b.value(QStringLiteral("feedId"));
      });
  if (!sameEntries) {
    // A page added at the end keeps the rows above it.
    const bool appended =
        rows.size() > rows_.size() &&
        std::equal(rows_.begin(), rows_.end(), rows.begin(), [](const auto& a, const auto& b) {
          return a == b;
        });
    if (appended) {
      // The last row is inclusive: growing from 20 rows to 40 announces 20 to 39. The rows may
      // change only between the begin and end calls.
      beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows.size()) - 1);
      rows_ = std::move(rows);
      endInsertRows();
      return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  // Both lists have the same length here, as sameEntries has checked, so the index is valid in
  // each.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    const auto at = index(static_cast<int>(i));
    // No roles are named, which tells views that all of the row's data may have changed.
    emit dataChanged(at, at);
  }
}

// ---- ActivityFeedModel

ActivityFeedModel::ActivityFeedModel(QObject* parent) : ViewModel(parent) {}

// Watches the state that the feed is built from, then fills the feed once without waiting for a
// change. The printer may be absent; its state is then not watched, but printerChanged is still
// emitted so that bindings read the hint for no printer.
void ActivityFeedModel::attach(AppContext& context) {
  auto& app = context.app();
  bridge_.watch([this] { refreshes_.request(); }, app.sessionOrders, app.sessionPayments,
                app.activeTab, app.tenant);
  if (auto* printer = context.printer()) {
    bridge_.watch([this] { emit printerChanged(); }, printer->state());
  }
  refresh();
  emit printerChanged();
}

// The new id and the page count are set before shopChanged goes out, so a handler sees both.
// refresh() reads the app's active shop rather than shopId_, which serves the shop lookup and the
// confirm and deliver calls.
void ActivityFeedModel::setShopId(const QString& id) {
  if (id == shopId_) return;
  shopId_ = id;
  pages_ = 1;  // another customer starts on the first page
  emit shopChanged();
  refresh();
}

// Gives a copy of the catalogue's entry, or nothing when the id is not in the index; shopName() is
// then empty.
std::optional<model::Shop> ActivityFeedModel::shop() const {
  const auto& index = model::catalogShopIndex();
  if (const auto found = index.find(shopId_.toStdString()); found != index.end()) {
    return found->second;
  }
  return std::nullopt;
}

QString ActivityFeedModel::shopName() const {
  const auto found = shop();
  return found ? qs(found->name) : QString();
}

// Rebuilds everything derived from the ledger. The order matters: noteActionChanges() and
// rebuildRows() both read the new feed_, and feedChanged goes out once the rows match it.
// Replacing feed_ invalidates any pointer obtained from findOrder() or findPayment().
void ActivityFeedModel::refresh() {
  if (!attached()) return;
  auto& app = appContext()->app();
  auto orders = app.activeShopOrders();
  auto payments = app.activeShopPayments();
  replacedIds_.clear();
  for (const auto& order : orders) {
    if (order.supersedesOrderId) replacedIds_.push_back(*order.supersedesOrderId);
  }
  // orderRow() looks ids up with a binary search, which needs this order.
  std::sort(replacedIds_.begin(), replacedIds_.end());
  // The sizes have to be read here, before both lists are moved into buildFeed().
  countsText_ = qs(feedCountsText(orders.size(), payments.size(),
                                  static_cast<int>(app.tenant.get().currencyDecimals)));
  feed_ = buildFeed(std::move(orders), std::move(payments));
  noteActionChanges();
  rebuildRows();
  emit feedChanged();
  // The payment editor's balance follows the ledger.
  if (editingPayment_) emit dialogsChanged();
}

// The cap matters when the last page is only partly filled: with 5 entries and room for more, 5
// are shown.
int ActivityFeedModel::visibleCount() const {
  return std::min(totalCount(), pages_ * kPageSize);
}

void ActivityFeedModel::rebuildRows() {
  std::vector<QVariantMap> rows;
  const auto shown = static_cast<std::size_t>(visibleCount());
  rows.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& item = feed_[i];
    rows.push_back(item.isOrder() ? orderRow(item.order(), replacedIds_)
                                  : paymentRow(item.payment()));
  }
  entries_.update(std::move(rows));
}

// Lays out one order as the map its delegate reads. The header values are filled for every order;
// lines, totals and the note are added only while the order is expanded, so a collapsed row has no
// such keys. The replaced ids must be sorted.
QVariantMap ActivityFeedModel::orderRow(const model::Order& order,
                                        const std::vector<std::string>& replaced) const {
  auto& app = appContext()->app();
  const auto& tenant = app.tenant.get();
  const int decimals = static_cast<int>(tenant.currencyDecimals);
  const auto& products = model::catalogProductIndex();
  const auto parts = model::dayAndMonthParts(order.date);
  const bool expanded = openId_ == qs(order.id);
  const auto status = orderStatusLabel(model::toString(order.status));
  const auto actions = orderActions(order.status, order.fulfillmentMode);

  QVariantList marks;
  if (const auto mode = fulfillmentModeLabel(model::toString(order.fulfillmentMode))) {
    marks.append(pill(*mode, PillKind::muted, false));
  }
  if (order.paid) marks.append(pill(texts::kPaidMark, PillKind::muted, true));
  if (order.pending) marks.append(pill(texts::kPendingSync, PillKind::warn, true));
  // The replaced mark needs both facts: the order is cancelled and another order in the feed names
  // it as superseded. A cancelled order without a successor gets no such mark.
  if (order.status == model::OrderStatus::cancelled &&
      std::binary_search(replaced.begin(), replaced.end(), order.id)) {
    marks.append(pill(texts::kReplacedMark, PillKind::muted, true));
  }
  if (order.supersedesOrderId) marks.append(pill(texts::kCorrectionMark, PillKind::info, true));

  std::int64_t pieces = 0;
  std::vector<std::string> names;
  for (const auto& item : order.items) {
    pieces += item.qty;
    // An item missing from the catalogue still counts towards the pieces but adds no name, and it
    // gets no line below either.
    if (const auto found = products.find(item.productId); found != products.end()) {
      names.push_back(found->second.name);
    }
  }
  // An order whose amounts the store could not read, or past what a sum holds, shows none of
  // them: its count, prices and totals say so instead of a figure.
  const std::optional<double> ledgerTotal = state::ledgerAmount(order);
  const bool readable = ledgerTotal.has_value();
  const double total = ledgerTotal.value_or(0);          // read only when readable
  const double subtotal = order.subtotal().value_or(0);  // likewise
  const double discount = order.discount.value_or(0);    // likewise

  QVariantMap row{
      {QStringLiteral("kind"), QStringLiteral("order")},
      {QStringLiteral("rawId"), qs(order.id)},
      {QStringLiteral("feedId"), qs("order-" + order.id)},
      {QStringLiteral("day"), qs(model::formatNumber(parts.day, decimals))},
      {QStringLiteral("month"), qs(parts.month)},
      {QStringLiteral("expanded"), expanded},
      {QStringLiteral("toggleLabel"),
       qs(expanded ? texts::kHideOrderDetails : texts::kShowOrderDetails)},
      {QStringLiteral("number"), qs(order.number.empty() ? texts::kNoNumber : order.number)},
      {QStringLiteral("statusText"), status ? qs(status->label) : QString()},
      {QStringLiteral("statusKind"), pillKind(status ? status->kind : PillKind::muted)},
      {QStringLiteral("marks"), marks},
      {QStringLiteral("piecesLine"),
       qs((order.unreadable ? std::string(texts::kNoNumber)
                            : model::formatNumber(static_cast<double>(pieces), decimals)) +
          texts::kPiecesSuffix + namesSummary(names))},
      {QStringLiteral("total"),
       readable ? qs(model::formatNumber(total, decimals)) : qs(texts::kAmountUnreadable)},
      {QStringLiteral("canEdit"), actions.edit && !order.unreadable},
      {QStringLiteral("canConfirm"), actions.confirmDraft},
      {QStringLiteral("canDeliver"), actions.deliver},
      {QStringLiteral("canCancel"), actions.cancel},
  };
  if (!expanded) return row;

  // Only the expanded entry lays out its lines and totals.
  QVariantList lines;
  for (const auto& item : order.items) {
    const auto found = products.find(item.productId);
    if (found == products.end()) continue;
    const auto& product = found->second;
    // The price recorded on the order line goes before the catalogue's current price, so a later
    // price change does not alter a line that has its own. With neither, the line shows no
    // figures.
    const std::optional<double> unitPrice = item.unitPrice ? item.unitPrice : product.price;
    // An unreadable order shows its lines with no figure in place of each amount.
    const bool lineKnown = readable && unitPrice.has_value();
    const std::string qtyPrice =
        lineKnown ? model::formatNumber(static_cast<double>(item.qty), decimals) + texts::kTimes +
                        model::formatNumber(*unitPrice, decimals)
                  : std::string(texts::kNoNumber);
    const std::string amount =
        lineKnown ? model::formatNumber(model::moneyProduct(*unitPrice, item.qty), decimals)
                  : std::string(texts::kNoNumber);
    lines.append(QVariantMap{
        {QStringLiteral("productId"), qs(product.productId)},
        {QStringLiteral("imagePath"), qs(product.imagePath)},
        {QStringLiteral("category"), qs(product.cat)},
        {QStringLiteral("abbr"), qs(product.abbr)},
        {QStringLiteral("name"), qs(product.name)},
        {QStringLiteral("note"), qs(item.note)},
        {QStringLiteral("qtyPrice"), qs(qtyPrice)},
        {QStringLiteral("amount"), qs(amount)},
    });
  }
  // With no readable total there is a single totals row, which carries the unreadable text in
  // place of an amount and no currency. Subtotal and discount are left out, because their values
  // here are mere fallbacks of 0.
  if (!readable) {
    row.insert(QStringLiteral("lines"), lines);
    row.insert(QStringLiteral("totals"),
               QVariantList{QVariantMap{{QStringLiteral("label"), qs(texts::kGrandTotal)},
                                        {QStringLiteral("minus"), QString()},
                                        {QStringLiteral("amount"), qs(texts::kAmountUnreadable)},
                                        {QStringLiteral("currency"), QString()},
                                        {QStringLiteral("emphasised"), true},
                                        {QStringLiteral("ok"), false}}});
    row.insert(QStringLiteral("note"), qs(order.note));
    return row;
  }
  QVariantList totals{totalsRow(texts::kSubtotal, subtotal, tenant, false, false)};
  // A discount that writes as 0 at the tenant's decimals (noise, a remainder under half a
  // unit, half a unit rounded to even) has no row: never "−0".
  if (model::isAboveZeroAt(discount, decimals)) {
    // The discount goes in negated, so that totalsRow() shows the sign: a discount of 10 is passed
    // as -10 and appears as a minus and 10.
    totals.append(totalsRow(texts::kOrderDiscount, -discount, tenant, false, true));
  }
  totals.append(totalsRow(texts::kGrandTotal, total, tenant, true, false));
  row.insert(QStringLiteral("lines"), lines);
  row.insert(QStringLiteral("totals"), totals);
  row.insert(QStringLiteral("note"), qs(order.note));
  return row;
}

// Lays out one payment under the same shared keys as an order (kind, rawId, feedId, day, month,
// expanded), which the list's roles and its comparison of entries rely on. The kind tells the
// delegate which of the other keys to expect.
QVariantMap ActivityFeedModel::paymentRow(const model::Payment& payment) const {
  const auto& tenant = appContext()->app().tenant.get();
  const int decimals = static_cast<int>(tenant.currencyDecimals);
  const auto parts = model::dayAndMonthParts(payment.date);
  const bool expanded = openId_ == qs(payment.id);
  const std::optional<double> amount = state::ledgerAmount(payment);
  return {
      {QStringLiteral("kind"), QStringLiteral("payment")},
      {QStringLiteral("rawId"), qs(payment.id)},
      {QStringLiteral("feedId"), qs("pay-" + payment.id)},
      {QStringLiteral("day"), qs(model::formatNumber(parts.day, decimals))},
      {QStringLiteral("month"), qs(parts.month)},
      {QStringLiteral("expanded"), expanded},
      {QStringLiteral("title"), qs(texts::kPaymentTitlePrefix + payment.method)},
      {QStringLiteral("pending"), payment.pending},
      {QStringLiteral("pendingKind"), pillKind(PillKind::warn)},
      {QStringLiteral("number"), qs(payment.number.empty() ? texts::kNoNumber : payment.number)},
      {QStringLiteral("amount"),
       amount ? qs(moneyText(tenant, *amount)) : qs(texts::kAmountUnreadable)},
      {QStringLiteral("accessibleLabel"), qs(paymentAccessibleLabel(tenant, payment))},
      {QStringLiteral("accessibleHint"),
       qs(expanded ? texts::kHidePaymentActions : texts::kShowPaymentActions)},
  };
}

// Searches the whole feed, including entries beyond the visible pages. The pointer leads into
// feed_ and holds only until the next refresh(), so callers that need the order for longer copy
// it.
const model::Order* ActivityFeedModel::findOrder(const QString& id) const {
  const auto raw = id.toStdString();
  for (const auto& item : feed_) {
    if (item.isOrder() && item.order().id == raw) return &item.order();
  }
  return nullptr;
}

const model::Payment* ActivityFeedModel::findPayment(const QString& id) const {
  const auto raw = id.toStdString();
  for (const auto& item : feed_) {
    // The type is tested first, because payment() on an order entry would throw.
    if (!item.isOrder() && item.payment().id == raw) return &item.payment();
  }
  return nullptr;
}

// Shows one more page from the feed already held, without reading the ledger again. When the rows
// above are unchanged, update() announces this as an insert, so the list does not jump.
void ActivityFeedModel::showMore() {
  if (!hasMore()) return;
  ++pages_;
  rebuildRows();
  emit feedChanged();
}

// At most one raw id is open: another id replaces it, and the same id closes it. The argument may
// be a reference to openId_ itself, as confirmCancel() passes it, so it must not be read after the
// assignment.
void ActivityFeedModel::toggle(const QString& id) {
  openId_ = openId_ == id ? QString() : id;
  emit openIdChanged();
  if (attached()) rebuildRows();
}

// Remembers for each order which actions it offers and since when, which settledOrder() uses to
// ignore a tap meant for the buttons that stood there before. If a pending order turns confirmed,
// its actions differ and the time becomes now; a refresh that leaves them equal keeps the old
// time.
void ActivityFeedModel::noteActionChanges() {
  // The clock is read once, because the comparison with now below is how a change found in this
  // pass is recognised.
  const auto now = clock_();
  std::unordered_map<std::string, OfferedActions> offered;
  for (const auto& item : feed_) {
    if (!item.isOrder()) continue;
    const auto& order = item.order();
    const auto actions = orderActions(order.status, order.fulfillmentMode);
    const auto before = offered_.find(order.id);
    // An order seen for the first time is settled: nothing stood where its buttons are.
    const auto changedAt = before == offered_.end() ? std::chrono::steady_clock::time_point{}
                           : before->second.actions == actions ? before->second.changedAt
                                                               : now;
    offered.emplace(order.id, OfferedActions{actions, changedAt});
    // The feed shows what a started action did: from now the settle window holds its buttons.
    if (changedAt == now) {
      started_.erase({StartedAction::confirm, order.id});
      started_.erase({StartedAction::deliver, order.id});
    }
  }
  // The table is replaced as a whole, so orders that left the feed drop out; one that comes back
  // counts as seen for the first time.
  offered_ = std::move(offered);
}

// Gives the order only when its buttons have stood unchanged for kActionsSettle; a tap exactly at
// the end of that time is accepted. An unknown id and an order still settling both give null, so
// callers treat them alike and do nothing.
const model::Order* ActivityFeedModel::settledOrder(const QString& id) const {
  const auto* order = findOrder(id);
  if (!order) return nullptr;
  const auto found = offered_.find(order->id);
  if (found != offered_.end() && clock_() - found->second.changedAt < kActionsSettle) {
    return nullptr;
  }
  return order;
}

// The offered actions are checked again here, since the tapped row may be older than the feed. The
// editor gets a copy, which stays as it is when feed_ is replaced.
void ActivityFeedModel::editOrder(const QString& id) {
  const auto* order = settledOrder(id);
  if (!order || !orderActions(order->status, order->fulfillmentMode).edit) return;
  editingOrder_ = *order;
  emit dialogsChanged();
}

// Takes a hold on one action of one order. An empty function means that the same action is already
// under way and the caller must not start it. Otherwise the returned function must receive the
// outcome: false frees the action, while true leaves the hold in place until noteActionChanges()
// sees the order's actions change or the hold expires.
std::function<void(bool)> ActivityFeedModel::startAction(const StartedKey& key) {
  const auto now = clock_();
  // Expired holds go first, since emplace() does not replace an entry and an old one would block
  // the action.
  std::erase_if(started_,
                [&](const auto& entry) { return now - entry.second.at >= kActionInFlight; });
  const std::uint64_t attempt = ++attempts_;
  if (!started_.emplace(key, Started{now, attempt}).second) return {};
  // A refused or failed attempt changes nothing the feed would show: the action is free again
  // as soon as the app state has told so. A newer attempt of the same action keeps its hold.
  QPointer<ActivityFeedModel> guard(this);
  return [guard, key, attempt](bool done) {
    if (done || guard.isNull()) return;
    const auto found = guard->started_.find(key);
    // The number guards against a late answer: if attempt 1 has expired and attempt 2 holds the
    // action, a failure reported for 1 finds 2 here and leaves it alone.
    if (found != guard->started_.end() && found->second.attempt == attempt) {
      guard->started_.erase(found);
    }
  };
}

// Sends the order to the app state only if it is settled, still offers confirmation and is not
// already being confirmed. A second quick tap gets an empty answer and ends before the call.
void ActivityFeedModel::confirmDraft(const QString& id) {
  const auto* order = settledOrder(id);
  if (!order || !orderActions(order->status, order->fulfillmentMode).confirmDraft) return;
  auto answer = startAction({StartedAction::confirm, order->id});
  if (!answer) return;
  appContext()->app().confirmPendingOrder(*order, shopId_.toStdString(), std::move(answer));
}

// Follows the same steps as confirmDraft(). The hold is kept by action as well as by order, so
// this one is separate from a running confirmation.
void ActivityFeedModel::deliver(const QString& id) {
  const auto* order = settledOrder(id);
  if (!order || !orderActions(order->status, order->fulfillmentMode).deliver) return;
  auto answer = startAction({StartedAction::deliver, order->id});
  if (!answer) return;
  appContext()->app().deliverOrder(*order, shopId_.toStdString(), std::nullopt, std::move(answer));
}

// Collects what the receipt builder needs, or gives nothing when the order is unknown, the model
// is not attached or the amounts cannot be read. A customer missing from the catalogue is passed
// as null and does not prevent the receipt.
std::optional<printing::ReceiptData> ActivityFeedModel::receiptFor(const QString& id) const {
  const auto* order = findOrder(id);
  if (!order || !attached() || receiptRefusal(id)) return std::nullopt;
  auto& app = appContext()->app();
  const auto customer = shop();
  const auto& logo = app.logoData.get();
  // The span borrows the bytes held by the app state rather than copying them, and stays empty
  // when there is no logo.
  std::span<const std::uint8_t> logoBytes;
  if (logo) {
    logoBytes = {reinterpret_cast<const std::uint8_t*>(logo->data()), logo->size()};
  }
  return printing::buildReceiptData(*order, customer ? &*customer : nullptr,
                                    app.repName(order->createdBy), app.tenant.get(), logoBytes,
                                    model::catalogProductIndex());
}

// Gives the text to show when an order must not be printed. An unknown id gives nothing, just like
// a printable order, so print() then ends without a toast.
std::optional<std::string> ActivityFeedModel::receiptRefusal(const QString& id) const {
  // No paper is made of amounts that cannot be read.
  const auto* order = findOrder(id);
  if (order && !state::ledgerAmount(*order)) return std::string(texts::kAmountUnreadable);
  return std::nullopt;
}

void ActivityFeedModel::print(const QString& id) {
  auto* printer = attached() ? appContext()->printer() : nullptr;
  // A second tap while this feed's print runs does nothing, also before the printer's state
  // has turned to printing.
  if (!printer || !printReady() || printing_) return;
  const auto receipt = receiptFor(id);
  if (!receipt) {
    if (const auto refusal = receiptRefusal(id)) appContext()->app().showToast(*refusal);
    return;
  }
  // The flag is set before the job is handed over, so the callback clears it correctly even if it
  // should run during the call.
  printing_ = true;
  emit printerChanged();
  QPointer<ActivityFeedModel> guard(this);
  printer->print(*receipt, [guard](bool success) {
    // The model may be destroyed or detached before the job ends, so both are checked. The flag is
    // cleared before the attached() test, because otherwise a detached model would stay marked as
    // printing.
    if (guard.isNull()) return;
    guard->printing_ = false;
    emit guard->printerChanged();
    if (success || !guard->attached()) return;
    const auto* manager = guard->appContext()->printer();
    const auto& reason = manager ? manager->lastError().get() : std::nullopt;
    guard->appContext()->app().showToast(reason ? *reason : texts::kPrintFailed);
  });
}

// Opens the dialog with a copy of the order, so its message stays the same if the feed is
// refreshed meanwhile. Nothing is cancelled until confirmCancel().
void ActivityFeedModel::requestCancel(const QString& id) {
  const auto* order = settledOrder(id);
  if (!order || order->status == model::OrderStatus::cancelled) return;
  pendingCancel_ = *order;
  emit dialogsChanged();
}

void ActivityFeedModel::confirmCancel() {
  if (!pendingCancel_) return;
  // The copy is taken out and the pending slot emptied before the app state is called, so a
  // repeated confirmation finds nothing to do. The local copy is still needed afterwards to close
  // the entry if it was open.
  const auto order = std::move(*pendingCancel_);
  pendingCancel_.reset();
  appContext()->app().cancelOrder(order);
  emit dialogsChanged();
  if (openId_ == qs(order.id)) toggle(openId_);
}

void ActivityFeedModel::dismissCancel() {
  if (!pendingCancel_) return;
  pendingCancel_.reset();
  emit dialogsChanged();
}

void ActivityFeedModel::orderEditorClosed() {
  if (!editingOrder_) return;
  editingOrder_.reset();
  emit dialogsChanged();
}

// Payments have no settle window or offered actions to check; being in the feed is enough.
void ActivityFeedModel::editPayment(const QString& id) {
  const auto* payment = findPayment(id);
  if (!payment) return;
  editingPayment_ = *payment;
  emit dialogsChanged();
}

void ActivityFeedModel::requestDeletePayment(const QString& id) {
  const auto* payment = findPayment(id);
  if (!payment) return;
  pendingDeletePayment_ = *payment;
  emit dialogsChanged();
}

void ActivityFeedModel::confirmDeletePayment() {
  if (!pendingDeletePayment_) return;
  // The id is copied first, because reset() destroys the payment that holds it.
  const auto id = pendingDeletePayment_->id;
  pendingDeletePayment_.reset();
  appContext()->app().deletePayment(id);
  emit dialogsChanged();
  if (openId_ == qs(id)) toggle(openId_);
}

void ActivityFeedModel::dismissDeletePayment() {
  if (!pendingDeletePayment_) return;
  pendingDeletePayment_.reset();
  emit dialogsChanged();
}

void ActivityFeedModel::paymentEditorClosed() {
  if (!editingPayment_) return;
  editingPayment_.reset();
  emit dialogsChanged();
}

QString ActivityFeedModel::cancelMessage() const {
  return pendingCancel_ ? qs(cancelOrderMessage(pendingCancel_->number)) : QString();
}

QString ActivityFeedModel::deleteMessage() const {
  // The message writes its amount in the tenant's currency, so it also needs an attached model.
  if (!pendingDeletePayment_ || !attached()) return {};
  return qs(deletePaymentMessage(appContext()->app().tenant.get(), *pendingDeletePayment_));
}

QString ActivityFeedModel::editingOrderId() const {
  return editingOrder_ ? qs(editingOrder_->id) : QString();
}

QString ActivityFeedModel::editingPaymentId() const {
  return editingPayment_ ? qs(editingPayment_->id) : QString();
}

// Without an attached model or an active shop the balance is 0. When there is a shop but its
// balance cannot be given, the result is NaN, which keeps that case apart from a customer who owes
// nothing. NaN does not compare equal even to itself, so test it with isnan.
double ActivityFeedModel::paymentBalance() const {
  if (!attached()) return 0;
  auto& app = appContext()->app();
  if (!app.activeShop()) return 0;
  return app.balance(app.activeTab.get()).value_or(std::numeric_limits<double>::quiet_NaN());
}

// The printer's own state can still be ready just after print() has started a job; printing_
// covers that gap.
bool ActivityFeedModel::printReady() const {
  const auto* printer = attached() ? appContext()->printer() : nullptr;
  return printer && printer->state().get() == printing::PrinterState::ready && !printing_;
}

QString ActivityFeedModel::printHint() const {
  const auto* printer = attached() ? appContext()->printer() : nullptr;
  const auto state = printer ? printer->state().get() : printing::PrinterState::unknown;
  // Printing is tested before ready, because both can hold at once while printing_ is set and the
  // printer's state has not turned yet. An absent printer counts as unknown and falls through to
  // the last hint.
  if (state == printing::PrinterState::printing || printing_) return qs(texts::kPrintHintPrinting);
  if (state == printing::PrinterState::ready) return qs(texts::kPrintHintReady);
  return qs(texts::kPrintHintNoPrinter);
}

}  // namespace dz::ui
