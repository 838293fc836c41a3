/*
 * Turns the synced customers, their load state and the tenant into what the console shows, and
 * holds the one open edit. A change in any of the three runs refresh(), which updates the rows and
 * then emits listChanged, after which bound getters read the app state afresh. Row texts are built
 * on request from the stored rows. The edit lives apart from this path: it owns a copy of its
 * customer, so a refresh neither changes nor closes it.
 */
#include "ui/customers/customers_console_model.h"

#include "model/tenant_slug.h"
#include "state/app_state.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"

namespace dz::ui {

namespace texts = customers_texts;

namespace {

// The separator goes in only once something has been joined, so empty parts leave no stray one:
// "", "جنين" and "0599" give two parts with one separator between them. A part made of spaces
// counts as present.
std::string joinPresent(std::initializer_list<const std::string*> parts, const char* separator) {
  std::string joined;
  for (const auto* part : parts) {
    if (part->empty()) continue;
    if (!joined.empty()) joined += separator;
    joined += *part;
  }
  return joined;
}

}  // namespace

ConsoleRowTexts consoleRowTexts(const store::SyncedCustomer& customer) {
  // Must stay empty without a phone: the mark alone would count as present and put a separator
  // after the area.
  const std::string shownPhone =
      customer.phone.empty() ? std::string() : "\u200E" + customer.phone;
  return ConsoleRowTexts{
      .name = customer.name.empty() ? std::string(texts::kNoNumber) : customer.name,
      .detail = joinPresent({&customer.area, &customer.phone}, texts::kRowDetailJoin),
      .label = joinPresent({&customer.name, &customer.area, &customer.phone},
                           texts::kRowLabelJoin),
      .shownDetail = joinPresent({&customer.area, &shownPhone}, texts::kRowDetailJoin),
  };
}

// ---- ConsoleCustomerList

int ConsoleCustomerList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(customers_.size());
}

QVariant ConsoleCustomerList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const auto& customer = customers_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      return qs(customer.id);
    case NameRole:
      return qs(consoleRowTexts(customer).name);
    case DetailRole:
      return qs(consoleRowTexts(customer).detail);
    case LabelRole:
      return qs(consoleRowTexts(customer).label);
    case ShownDetailRole:
      return qs(consoleRowTexts(customer).shownDetail);
    default:
      return {};
  }
}

QHash<int, QByteArray> ConsoleCustomerList::roleNames() const {
  return {{IdRole, "customerId"},
          {NameRole, "name"},
          {DetailRole, "detail"},
          {ShownDetailRole, "shownDetail"},
          {LabelRole, "accessibleLabel"}};
}

void ConsoleCustomerList::update(const std::vector<store::SyncedCustomer>& customers) {
  // Sizes are compared first because this form of std::equal would read past the end of a shorter
  // customers_. Ids a, b becoming b, a is a reset; a new phone for b is a change of row 1 alone,
  // which lets views keep their place.
  const bool sameIds =
      customers.size() == customers_.size() &&
      std::equal(customers.begin(), customers.end(), customers_.begin(),
                 [](const auto& a, const auto& b) { return a.id == b.id; });
  if (!sameIds) {
    beginResetModel();
    customers_ = customers;
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < customers.size(); ++i) {
    if (customers[i] == customers_[i]) continue;
    // Stored before the signal, since views may call data() while handling it.
    customers_[i] = customers[i];
    const auto at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
}

// ---- CustomersConsoleModel

CustomersConsoleModel::CustomersConsoleModel(QObject* parent) : ViewModel(parent) {}

void CustomersConsoleModel::attach(AppContext& context) {
  auto& app = context.app();
  // The tenant is watched too because workspaceName has listChanged as its notify signal.
  bridge_.watch([this] { refresh(); }, app.syncedCustomers, app.customerLoad, app.tenant);
  refresh();
}

void CustomersConsoleModel::refresh() {
  if (!attached()) return;
  list_.update(appContext()->app().syncedCustomers.get());
  emit listChanged();
}

QString CustomersConsoleModel::listState() const {
  if (!attached()) return QStringLiteral("loading");
  const auto& app = appContext()->app();
  switch (app.customerLoad.get()) {
    case state::AppState::SyncLoad::loading:
      return QStringLiteral("loading");
    case state::AppState::SyncLoad::failed:
      return QStringLiteral("failed");
    case state::AppState::SyncLoad::loaded:
      break;
  }
  return app.syncedCustomers.get().empty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QString CustomersConsoleModel::workspaceName() const {
  if (!attached()) return {};
  const auto& app = appContext()->app();
  const auto name = app.tenant.get().displayWorkspaceName();
  return qs(name ? *name : model::tenantSlug(*app.ud));
}

// Drafts have an id too, so a filled id does not mean a stored customer; editingIsNew tells them
// apart.
QString CustomersConsoleModel::editingCustomerId() const {
  return editing_ ? qs(editing_->customer.id) : QString();
}

std::optional<store::SyncedCustomer> CustomersConsoleModel::editingCustomer() const {
  if (!editing_) return std::nullopt;
  return editing_->customer;
}

void CustomersConsoleModel::addCustomer() {
  editing_ = Edit{store::SyncedCustomer::newDraft(), true};
  emit editingChanged();
}

// An unknown id changes nothing and emits nothing, so an editor already open stays.
void CustomersConsoleModel::editCustomer(const QString& id) {
  if (!attached()) return;
  const auto raw = id.toStdString();
  for (const auto& customer : appContext()->app().syncedCustomers.get()) {
    if (customer.id != raw) continue;
    editing_ = Edit{customer, false};
    emit editingChanged();
    return;
  }
}

void CustomersConsoleModel::editorClosed() {
  if (!editing_) return;
  editing_.reset();
  emit editingChanged();
}

void CustomersConsoleModel::retry() {
  if (attached()) appContext()->app().restartCustomerWatch();
}

void CustomersConsoleModel::openMenu() {
  // Set before closeRequested, so the request is already in place when the presenter reacts.
  if (attached()) appContext()->app().pendingContextMenu.set(true);
  emit closeRequested();
}

}  // namespace dz::ui
