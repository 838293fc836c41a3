/*
 * Turns the app state into what a customer's screen shows, and its taps into links or overlay
 * flags. The shop record is looked up again on each read, while the balance is worked out in
 * refresh() and cached beside a flag that says it was refused. The watches set up on attach and a
 * change of shopId_ lead to refresh(), which signals the header and the figures together. The call
 * and chat actions build a link from the shop's phone and hand it to openLink(); for a local
 * number chat() first raises the picker, and chooseDialCode() finishes the job.
 */
#include "ui/customers/customer_hub_model.h"

#include <QMetaObject>

#include <cmath>
#include <limits>

#include "model/number_format.h"
#include "model/phone.h"
#include "model/registries.h"
#include "platform/qt/desktop_url_opener.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"

namespace dz::ui {

namespace texts = customers_texts;

std::string telephoneLink(std::string_view phone) {
  QString kept;
  const QString text = qs(phone);
  // Walks whole code points, so a digit outside the 16-bit range is not split into two surrogates
  // that would both fail the test. "+970 59-123" keeps "+97059123".
  for (const char32_t c : text.toStdU32String()) {
    if (c == U'+' || QChar::isNumber(c)) kept += QString::fromUcs4(&c, 1);
  }
  return std::string(texts::kTelPrefix) + kept.toStdString();
}

std::string hubSubtitle(std::string_view area, std::string_view address) {
  std::string subtitle(area);
  if (!address.empty()) {
    if (!subtitle.empty()) subtitle += ' ';
    subtitle += address;
  }
  return subtitle;
}

std::optional<std::string> chatLink(std::string_view phone,
                                    const std::optional<std::string>& dialCode) {
  return model::whatsAppURL(model::internationalPhoneDigits(phone, dialCode), "");
}

CustomerHubModel::CustomerHubModel(QObject* parent) : ViewModel(parent) {}

void CustomerHubModel::attach(AppContext& context) {
  auto& app = context.app();
  // The shop registry is rewritten just after the customer mirror notifies: read it on the next
  // turn of the event loop.
  bridge_.watch(
      [this] {
        // Bound to this object, so Qt drops the queued call if the model is destroyed before it
        // runs.
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
      },
      app.syncedCustomers);
  bridge_.watch([this] { refresh(); }, app.sessionOrders, app.sessionPayments, app.activeTab,
                app.tenant);
  // An id set before the attach signalled nothing, since refresh() returns early without a
  // context; this call makes up for it.
  refresh();
}

void CustomerHubModel::setShopId(const QString& id) {
  if (id == shopId_) return;
  shopId_ = id;
  refresh();
}

QString CustomerHubModel::shownShopId() const {
  if (!shopId_.isEmpty() || !attached()) return shopId_;
  return qs(appContext()->app().activeTab.get());
}

// Returns a copy, so the caller's shop stays valid when the registry is rewritten.
std::optional<model::Shop> CustomerHubModel::shop() const {
  const auto& index = model::catalogShopIndex();
  const auto found = index.find(shownShopId().toStdString());
  if (found == index.end()) return std::nullopt;
  return found->second;
}

void CustomerHubModel::refresh() {
  if (!attached()) return;
  auto& app = appContext()->app();
  // No active shop counts as a balance of 0, which is different from an empty optional: that one
  // means the balance was refused.
  const std::optional<double> balance =
      app.activeShop() ? app.balance(app.activeTab.get()) : std::optional<double>(0);
  balanceRefused_ = !balance;
  balance_ = balance.value_or(0);
  emit shopChanged();
  emit figuresChanged();
}

double CustomerHubModel::balance() const {
  // NaN compares false with every number, so a refused balance cannot pass for a zero or a debt in
  // a comparison.
  return balanceRefused_ ? std::numeric_limits<double>::quiet_NaN() : balance_;
}

QString CustomerHubModel::shopName() const {
  const auto found = shop();
  return found ? qs(found->name) : QString();
}

QString CustomerHubModel::subtitle() const {
  const auto found = shop();
  return found ? qs(hubSubtitle(found->area, found->address)) : QString();
}

QVariantMap CustomerHubModel::mark() const {
  const auto found = shop();
  return found ? shopMark(*found) : shopMark(model::Shop{});
}

bool CustomerHubModel::inDebt() const {
  // The order protects the last operand, which reads the tenant through the context and needs it
  // to be there.
  return attached() && !balanceRefused_ &&
         model::isAboveZeroAt(balance_,
                              static_cast<int>(appContext()->app().tenant->currencyDecimals));
}

// Drops the sign: a balance of -20 shows as 20, while inDebt() stays false and the status text
// reads as no debt.
double CustomerHubModel::shownAmount() const { return std::abs(balance_); }

QString CustomerHubModel::debtStatus() const {
  // Must come first: inDebt() is false while the balance is refused, so the line below would
  // report no debt.
  if (balanceRefused_) return qs(texts::kBalanceRefused);
  return qs(inDebt() ? texts::kOwes : texts::kNoDebt);
}

QString CustomerHubModel::debtLabel() const {
  if (balanceRefused_) return qs(texts::kBalanceRefused);
  if (!inDebt() || !attached()) return qs(texts::kNoDebtLabel);
  return qs(texts::kOwesLabelPrefix) +
         qs(moneyText(appContext()->app().tenant.get(), shownAmount()));
}

bool CustomerHubModel::showsCall() const {
  const auto found = shop();
  return found && !found->phone.empty();
}

bool CustomerHubModel::showsWhatsApp() const {
  const auto found = shop();
  // Narrower than showsCall(): only ASCII digits count. A phone written as "٠٥٩" gets the call
  // chip, and telephoneLink() keeps its digits, but it gets no messaging chip.
  return found && found->phone.find_first_of("0123456789") != std::string::npos;
}

void CustomerHubModel::setTab(const QString& tab) {
  // An unknown key is ignored, so tab_ always holds one of the two keys listed by tabs().
  if (tab == tab_ || (tab != QLatin1String("overview") && tab != QLatin1String("activity"))) {
    return;
  }
  tab_ = tab;
  emit tabChanged();
}

QVariantList CustomerHubModel::tabs() const {
  return {QVariantMap{{QStringLiteral("key"), QStringLiteral("overview")},
                      {QStringLiteral("title"), qs(texts::kTabOverview)},
                      {QStringLiteral("icon"), QStringLiteral("store")}},
          QVariantMap{{QStringLiteral("key"), QStringLiteral("activity")},
                      {QStringLiteral("title"), qs(texts::kTabActivity)},
                      {QStringLiteral("icon"), QStringLiteral("receipt")}}};
}

void CustomerHubModel::setPayOpen(bool open) {
  if (open == payOpen_) return;
  payOpen_ = open;
  emit payOpenChanged();
}

void CustomerHubModel::setWaPickerOpen(bool open) {
  if (open == waPickerOpen_) return;
  waPickerOpen_ = open;
  emit waPickerOpenChanged();
}

void CustomerHubModel::openLink(const std::string& link) {
  if (!attached()) return;
  if (const auto& opener = appContext()->urlOpener()) {
    opener->open(link);
  } else {
    platform::DesktopUrlOpener().open(link);
  }
}

void CustomerHubModel::call() {
  const auto found = shop();
  // Repeats the condition of showsCall(), because QML can invoke this whether or not the chip is
  // visible.
  if (!found || found->phone.empty()) return;
  openLink(telephoneLink(found->phone));
}

void CustomerHubModel::chat() {
  const auto found = shop();
  if (!found || !attached()) return;
  const std::string& locale = appContext()->app().tenant->localeIdentifier;
  // The number alone does not settle the country code here, so no link is opened until
  // chooseDialCode() brings the answer.
  if (model::isLocalPSNumber(locale, found->phone)) {
    setWaPickerOpen(true);
    return;
  }
  if (const auto link = chatLink(found->phone, model::dialCode(locale))) openLink(*link);
}

void CustomerHubModel::chooseDialCode(const QString& code) {
  // Comes before the checks, because a cancel and a missing shop both return early below.
  setWaPickerOpen(false);
  if (code != QLatin1String("970") && code != QLatin1String("972")) return;
  // Looked up again rather than kept from chat(), so the link belongs to the customer shown when
  // the answer arrives.
  const auto found = shop();
  if (!found) return;
  if (const auto link = chatLink(found->phone, code.toStdString())) openLink(*link);
}

void CustomerHubModel::edit() {
  if (!attached()) return;
  // The id and name are copied when the editor is pushed. Later refreshes leave them alone, so the
  // pushed editor stays on its row even if the active customer changes.
  const std::string id = shownShopId().toStdString();
  for (const auto& row : appContext()->app().syncedCustomers.get()) {
    if (row.id != id) continue;
    editingCustomerId_ = qs(row.id);
    editingCustomerName_ = qs(row.name);
    emit editingChanged();
    return;
  }
}

void CustomerHubModel::editorClosed() {
  // An empty id means no editor is pushed, so a repeated close emits nothing.
  if (editingCustomerId_.isEmpty()) return;
  editingCustomerId_.clear();
  editingCustomerName_.clear();
  emit editingChanged();
}

}  // namespace dz::ui
