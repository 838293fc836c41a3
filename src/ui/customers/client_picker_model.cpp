/*
 * Filters the shop registry by the search text and turns each match into a display row, then names
 * the state of the list area. App state notifications ask a coalescer for a refresh on a later
 * event-loop turn, while a new query refreshes at once. Both paths end in the same rebuild, which
 * hands the rows to the list model and then publishes the state. Picking and retrying only change
 * the app state, and their effect returns through those notifications. Nothing is built until a
 * context is attached.
 */
#include "ui/customers/client_picker_model.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextBoundaryFinder>

#include "model/number_format.h"
#include "model/day_text.h"
#include "model/registries.h"
#include "model/relative_day.h"
#include "state/app_state.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"

namespace dz::ui {

namespace texts = customers_texts;

// Both sides are composed to NFC before the search, so positions and grapheme boundaries refer to
// the composed text, not to the caller's string.
bool containsLiterally(const QString& text, const QString& query) {
  if (query.isEmpty()) return true;
  const QString haystack = text.normalized(QString::NormalizationForm_C);
  const QString needle = query.normalized(QString::NormalizationForm_C);
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, haystack);
  // Stepping on by one unit, not by the needle's length, also tries overlapping hits: a hit
  // rejected for cutting a letter may be followed by a good one that starts inside it.
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
    letters.setPosition(at);
    if (!letters.isAtBoundary()) continue;
    // The end matters as much as the start. Searching "محم" in "محمّد" hits at 0 and ends at 3,
    // between the meem and its shadda, so the hit is rejected.
    letters.setPosition(at + needle.size());
    if (letters.isAtBoundary()) return true;
  }
  return false;
}

bool shopMatchesQuery(const model::Shop& shop, const QString& query) {
  if (query.isEmpty()) return true;
  // The fields are searched one by one, so a query cannot match across the end of a name and the
  // start of an area.
  return containsLiterally(qs(shop.name), query) || containsLiterally(qs(shop.area), query) ||
         containsLiterally(qs(shop.contact), query);
}

std::string lastOrderAge(std::string_view day, model::Instant now) {
  // The shared label counts the days, weeks or months; the picker says "since" before a count.
  std::string label = model::relativeDayLabel(day, now);
  // Today and yesterday are words of their own and take no prefix; from two days on the label is a
  // count.
  if (model::daysAgo(day, now) >= 2) label = std::string(texts::kAgoPrefix) + label;
  return label;
}

// ---- Rows

int ClientPickerRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ClientPickerRows::data(const QModelIndex& index, int role) const {
  // The upper bound turns away an index kept from before the list became shorter.
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case ShopIdRole: return row.shopId;
    case NameRole: return row.name;
    case SummaryRole: return row.summary;
    case BalanceTextRole: return row.balanceText;
    case InDebtRole: return row.inDebt;
    case RefusedRole: return row.refused;
    case CurrentRole: return row.current;
    case MarkRole: return row.mark;
    default: return {};
  }
}

QHash<int, QByteArray> ClientPickerRows::roleNames() const {
  return {{ShopIdRole, "shopId"},           {NameRole, "name"},
          {SummaryRole, "summary"},         {BalanceTextRole, "balanceText"},
          {InDebtRole, "inDebt"},           {RefusedRole, "refused"},
          {CurrentRole, "current"},         {MarkRole, "mark"}};
}

// A reset makes views rebuild their delegates and can lose the scroll position, so it is kept for
// a change in the shops or their order. A new balance on one shop signals that row alone.
void ClientPickerRows::replace(std::vector<Row> rows) {
  bool sameShops = rows.size() == rows_.size();
  for (std::size_t i = 0; sameShops && i < rows.size(); ++i) {
    sameShops = rows[i].shopId == rows_[i].shopId;
  }
  if (!sameShops) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    rows_[i] = std::move(rows[i]);
    const QModelIndex at = index(static_cast<int>(i));
    // No roles are listed, which tells views that any role of the row may have changed.
    emit dataChanged(at, at);
  }
}

// ---- Model

ClientPickerModel::ClientPickerModel(QObject* parent) : ViewModel(parent), rows_(this) {}

void ClientPickerModel::attach(AppContext& context) {
  auto& app = context.app();
  // The registry is rewritten just after the customer mirror notifies, so the refresh waits for
  // the next event-loop turn; it also folds a burst of changes into one.
  bridge_.watch([this] { refreshes_.request(); }, app.syncedCustomers, app.customerLoad,
                app.activeTab, app.sessionOrders, app.sessionPayments, app.tenant,
                app.tierNameByKey);
  refresh();
}

void ClientPickerModel::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit queryChanged();
  refresh();
}

void ClientPickerModel::setShowsCreateNew(bool shows) {
  if (shows == showsCreateNew_) return;
  showsCreateNew_ = shows;
  // The same signal notifies emptySubtitle, and no row depends on the flag, so no refresh is
  // needed.
  emit showsCreateNewChanged();
}

QString ClientPickerModel::emptySubtitle() const {
  return qs(showsCreateNew_ ? texts::kNoCustomersCreateHint : texts::kNoCustomersManageHint);
}

// Reads the app context unchecked; refresh() has already made sure that one is attached.
ClientPickerRows::Row ClientPickerModel::rowFor(const model::Shop& shop) const {
  auto& app = appContext()->app();
  const auto& tenant = app.tenant.get();
  ClientPickerRows::Row row;
  row.shopId = qs(shop.id);
  row.name = qs(shop.name);
  row.mark = shopMark(shop);
  row.current = app.activeTab.get() == shop.id;

  // The newest order of any status decides the last part; the first of equal days wins.
  std::string lastOrderText = texts::kNewCustomer;
  // A shop without orders keeps the new-customer text, even when it has payments.
  const auto orders = app.sessionOrders->find(shop.id);
  if (orders != app.sessionOrders->end() && !orders->second.empty()) {
    const model::Order* newest = &orders->second.front();
    model::Instant newestDay = model::parseDayString(newest->date);
    for (const auto& order : orders->second) {
      const model::Instant day = model::parseDayString(order.date);
      if (day > newestDay) {
        newest = &order;
        newestDay = day;
      }
    }
    lastOrderText = std::string(texts::kLastOrderPrefix) + lastOrderAge(newest->date, app.now());
  }
  QStringList parts;
  for (const std::string& part : {shop.area, app.tierName(shop.tier), lastOrderText}) {
    // Empty parts are dropped before joining, so a shop without an area starts with its tier and
    // not with a separator.
    if (!part.empty()) parts << qs(part);
  }
  row.summary = parts.join(qs(texts::kSummarySeparator));

  // A missing balance means refused, which is kept apart from zero: zero reads as no debt, a
  // refusal as a balance that could not be read.
  const std::optional<double> balance = app.balance(shop.id);
  row.refused = !balance;
  row.inDebt =
      balance && model::isAboveZeroAt(*balance, static_cast<int>(tenant.currencyDecimals));
  // Refused is tested first, and inDebt implies a value, so the balance is dereferenced only when
  // it exists. Zero and credits share the no-debt text.
  row.balanceText = row.refused  ? qs(texts::kBalanceRefused)
                    : row.inDebt ? qs(moneyText(tenant, *balance))
                                 : qs(texts::kNoDebt);
  return row;
}

// Before a context is attached this does nothing; a query set that early is stored and applied by
// the refresh in attach().
void ClientPickerModel::refresh() {
  if (!attached()) return;
  auto& app = appContext()->app();
  const auto& shops = model::catalogShops();
  std::vector<ClientPickerRows::Row> rows;
  for (const auto& shop : shops) {
    if (shopMatchesQuery(shop, query_)) rows.push_back(rowFor(shop));
  }
  QString state;
  // Rows come first, then a registry that has shops but no match. The load state counts only while
  // the registry is empty, so a failed load does not hide known customers, and a query over an
  // empty registry is not reported as noMatch.
  if (!rows.empty()) {
    state = QStringLiteral("rows");
  } else if (!shops.empty()) {
    state = QStringLiteral("noMatch");
  } else {
    switch (app.customerLoad.get()) {
      case state::AppState::SyncLoad::loading: state = QStringLiteral("loading"); break;
      case state::AppState::SyncLoad::loaded: state = QStringLiteral("empty"); break;
      case state::AppState::SyncLoad::failed: state = QStringLiteral("failed"); break;
    }
  }
  // The rows go in before the state is announced, so a handler of listStateChanged already sees
  // the list that belongs to it.
  rows_.replace(std::move(rows));
  if (state != listState_) {
    listState_ = state;
    emit listStateChanged();
  }
}

void ClientPickerModel::pick(const QString& shopId) {
  if (!attached()) return;
  // The current mark is not touched here; it follows from the activeTab notification on a later
  // turn.
  appContext()->app().selectCustomer(shopId.toStdString());
}

void ClientPickerModel::retry() {
  if (!attached()) return;
  appContext()->app().restartCustomerWatch();
}

}  // namespace dz::ui
