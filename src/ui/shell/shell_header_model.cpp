/*
 * Builds the values the shell header shows as one snapshot of the app state. Every watched source
 * leads to the same refresh(), which recomputes the workspace name, customer, balance, sync state,
 * rep and menu rows together and then emits a single signal. The getters add fixed texts and
 * choose wording from the flags stored by that pass, so they depend on it having run.
 */
#include "ui/shell/shell_header_model.h"

#include <QVariantMap>

#include <limits>

#include "model/colors.h"
#include "model/number_format.h"
#include "model/tenant_slug.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/kit/qt_text.h"
#include "ui/kit/sync_state.h"
#include "ui/kit/theme.h"
#include "ui/shell/shell_rules.h"
#include "ui/shell/shell_texts.h"

namespace dz::ui {

namespace st = shell_texts;

ShellHeaderModel::ShellHeaderModel(QObject* parent) : ViewModel(parent) {}

ShellHeaderModel::~ShellHeaderModel() = default;

void ShellHeaderModel::attach(AppContext& context) {
  auto& s = context.app();
  // Anything refresh() reads has to be covered by these watches; a source left out would keep the
  // header stale until another one fired.
  bridge_.watch([this] { refresh(); }, s.tenant, s.consoleMode, s.canPurchase, s.activeTab,
                s.syncedCustomers, s.sessionOrders, s.sessionPayments, s.online, s.connecting,
                s.reachable, s.sessionReady, s.lastSyncError, s.queueCount, s.currentAgentId);
  bridge_.watch([this] { refresh(); }, s.auth->enrolledReps());
  refresh();
}

void ShellHeaderModel::refresh() {
  const auto& s = appContext()->app();
  const auto& tenant = s.tenant.get();
  const auto name = tenant.displayWorkspaceName();
  // A tenant without a display name falls back to the slug read from the stored settings.
  workspaceName_ = toQString(name ? *name : model::tenantSlug(*s.ud));

  const auto shop = s.activeShop();
  hasShop_ = shop.has_value();
  shopName_ = shop ? toQString(shop->name) : QString();
  // One ledger for the chip, the strip and its figure, the one every screen of the customer shows.
  const auto ledger = shop ? s.customerLedger(shop->id) : nullptr;
  // Three outcomes: no customer counts as 0, a customer with a ledger gives its balance, and a
  // customer whose ledger is null gives no value, which marks the balance as refused rather than
  // zero.
  const std::optional<double> balance =
      !shop ? std::optional<double>(0) : ledger ? std::optional(ledger->balance) : std::nullopt;
  balanceRefused_ = !balance;
  // Judged at the tenant's currency decimals, not against raw zero. A refused balance leaves this
  // false, so false alone does not mean the customer owes nothing.
  hasDebt_ = shop && balance &&
             model::isAboveZeroAt(*balance, static_cast<int>(tenant.currencyDecimals));
  shopDetail_ = shop ? toQString(shop->area + st::kRoleRouteSeparator + shop->address) : QString();
  shopColor_ = shop ? QVariantMap{{"l", shop->l}, {"c", shop->c}, {"h", shop->h}} : QVariantMap{};
  // NaN stands for the refused balance here, since a plain double has no empty state.
  ledgerBalance_ = !shop ? 0 : ledger ? ledger->balance : std::numeric_limits<double>::quiet_NaN();

  syncCode_ = s.syncPillState();
  const auto queued = s.queueCount.get();
  // An empty queue gives an empty string instead of "0"; the badge has text from 1 upwards.
  queueBadge_ = queued >= 1 ? QString::fromStdString(model::formatNumber(
                                  static_cast<double>(queued), static_cast<int>(tenant.currencyDecimals)))
                            : QString();

  // No current rep: the placeholder rep "—" in a neutral grey.
  const auto agent = s.currentAgent();
  const std::string placeholder = st::kPlaceholderAgent;
  agentName_ = toQString(agent ? agent->name : placeholder);
  // Without a rep both sides are empty and only the separator remains.
  agentDetail_ = toQString((agent ? agent->role : std::string()) + st::kRoleRouteSeparator +
                           (agent ? agent->route : std::string()));
  agentInitial_ = toQString(agent ? agent->initial : placeholder);
  agentColor_ = agent ? QVariantMap{{"l", agent->l}, {"c", agent->c}, {"h", agent->h}}
                      : QVariantMap{{"l", 0.6}, {"c", 0.0}, {"h", 0.0}};

  // Cleared first because refresh() runs again on every change; appending alone would repeat the
  // whole menu each time.
  menuRows_.clear();
  for (const auto& row : contextMenuRows(s.consoleMode.get() == state::AppState::ConsoleMode::move,
                                         s.canPurchase.get())) {
    const char* kind = row.kind == ContextMenuRow::Kind::rep       ? "rep"
                       : row.kind == ContextMenuRow::Kind::divider ? "divider"
                                                                    : "entry";
    menuRows_.append(QVariantMap{{"kind", QString::fromLatin1(kind)},
                                 {"key", toQString(row.key)},
                                 {"title", toQString(row.title)},
                                 {"icon", toQString(row.icon)},
                                 {"selected", row.selected},
                                 {"destructive", row.destructive}});
  }
  // Emitted last and without comparing old values, so a reader reacting to it finds all fields
  // from the same pass.
  emit changed();
}

QString ShellHeaderModel::menuLabel() const { return toQString(st::kMenuLabel); }
QString ShellHeaderModel::menuHint() const { return toQString(st::kMenuHint); }
QString ShellHeaderModel::noCustomerText() const { return toQString(st::kNoCustomer); }

QString ShellHeaderModel::chipLabel() const {
  if (!hasShop_) return {};
  // The refusal is tested before the debt: with no known balance hasDebt_ is false, and the other
  // order would announce that the customer has no debt.
  const char* state = balanceRefused_ ? st::kBalanceRefused : hasDebt_ ? st::kHasDebt : st::kNoDebt;
  return shopName_ + toQString(st::kNameSeparator) + toQString(state);
}

QString ShellHeaderModel::chipHint() const { return toQString(st::kChipHint); }
QString ShellHeaderModel::closeLabel() const { return toQString(st::kCloseCustomer); }

QString ShellHeaderModel::switchIcon() const {
  return hasShop_ ? QStringLiteral("store") : QStringLiteral("plus");
}

QString ShellHeaderModel::switchTitle() const {
  return toQString(hasShop_ ? st::kSwitchCustomer : st::kChooseCustomer);
}

QString ShellHeaderModel::switchLabel() const {
  // With a customer open the label differs from the visible title; without one both use the same
  // text.
  return toQString(hasShop_ ? st::kSwitchCustomerLabel : st::kChooseCustomer);
}

QString ShellHeaderModel::switchHint() const { return toQString(st::kSwitchHint); }

// Looked up from the stored code on each read, so title and icon describe the same sync state.
QString ShellHeaderModel::syncTitle() const { return toQString(syncStateLook(syncCode_).title); }
QString ShellHeaderModel::syncIcon() const { return toQString(syncStateLook(syncCode_).icon); }

QString ShellHeaderModel::syncLabel() const {
  return toQString(st::kSyncLabelPrefix) + syncTitle();
}

QString ShellHeaderModel::stripLabel() const {
  return hasShop_ ? toQString(st::kStripLabelPrefix) + shopName_ : QString();
}

QString ShellHeaderModel::stripHint() const { return toQString(st::kStripHint); }
QString ShellHeaderModel::balanceTitle() const { return toQString(st::kBalance); }
QString ShellHeaderModel::balanceRefusedText() const { return toQString(st::kBalanceRefused); }
// Drops the sign, so -12.5 is shown as 12.5. NaN compares false with 0 and passes through
// unchanged, still marking a refused balance.
double ShellHeaderModel::stripBalance() const {
  return ledgerBalance_ < 0 ? -ledgerBalance_ : ledgerBalance_;
}
QString ShellHeaderModel::recordPaymentTitle() const { return toQString(st::kRecordPayment); }

}  // namespace dz::ui
