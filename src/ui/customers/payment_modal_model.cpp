/*
 * Backs a form that records a new payment or edits an existing one. Setters store a field and emit
 * a change signal, while chips, titles and the confirm state are worked out on read. An edit is
 * filled once from the session's payments, and a cheque photo arrives from the camera or the
 * picker through setChequeImage(). save() rounds the amount, encodes the photo of a new cheque and
 * starts a guarded task, and finishSave() clears saving_ on success and failure alike.
 */
#include "ui/customers/payment_modal_model.h"

#include "model/money_amount.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "model/cash_rounding.h"
#include "model/identifiers.h"
#include "model/number_format.h"
#include "platform/qt/qt_image_codec.h"
#include "services/media/jpeg_encoding.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/customers/amount_text.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"

namespace dz::ui {

namespace texts = customers_texts;

namespace {

// The label is also the text saved as the payment's method, so rewording one changes what is
// recorded and stops existing records from matching in methods().
struct Method {
  const char* label;
  const char* icon;
};
constexpr Method kMethods[] = {{texts::kMethodCash, "banknote"},
                               {texts::kMethodTransfer, "smartphone"},
                               {texts::kMethodCheque, "fileText"}};

// The thumbnail's longer side in pixels: sharp at twice the 104-point frame.
constexpr int kThumbnailSide = 240;

int decimalsOf(const model::TenantSettings& tenant) {
  return static_cast<int>(tenant.currencyDecimals);
}

// The record and the edit keep the app state alive while they run, as its own tasks do.
boost::asio::awaitable<void> recordPayment(std::shared_ptr<state::AppState> app, std::string id,
                                           std::string customerId, double amount,
                                           std::string method, std::string note,
                                           std::optional<std::string> orderId,
                                           std::optional<std::string> photo) {
  // The arguments are taken by value and so live in the coroutine's frame; references into the
  // modal could dangle if it went away while this call is suspended.
  co_await app->recordPayment(std::move(id), std::move(customerId), amount, std::move(method),
                              std::move(note), std::move(orderId), std::move(photo));
}

boost::asio::awaitable<void> editPayment(std::shared_ptr<state::AppState> app, std::string id,
                                         double amount, std::string method, std::string note,
                                         std::string date, std::optional<std::string> orderId) {
  co_await app->editPayment(std::move(id), amount, std::move(method), std::move(note),
                            std::move(date), std::move(orderId));
}

}  // namespace

// The chips, the confirm title, the size check and save() all round through here, so the button
// names the same rounded amount that is recorded.
double roundedAmount(double amount, const model::TenantSettings& tenant) {
  return model::roundToIncrement(model::roundingModeSetting(tenant.roundingMode), amount,
                                 tenant.roundingIncrement);
}

// Before rounding, a balance of 300 offers 300, 150, 1000 and 500. A credit of -40 offers 0 for
// both full and half, so no chip is negative.
std::vector<QuickAmount> quickAmounts(double balance, const model::TenantSettings& tenant) {
  const std::pair<const char*, double> raw[] = {
      {texts::kChipFull, balance < 0 ? 0 : balance},
      {texts::kChipHalf, balance * 0.5 < 0 ? 0 : balance * 0.5},
      {texts::kChipThousand, 1000},
      {texts::kChipFiveHundred, 500},
  };
  // A balance that isMoneyAmount() rejects has no full or half to offer. Those two chips are
  // skipped and the list shrinks to two, so an index counts places in the returned list, not in
  // raw[].
  const bool refused = !model::isMoneyAmount(balance);
  std::vector<QuickAmount> chips;
  for (const auto& [label, value] : raw) {
    // These comparisons are between pointers, not characters; they hold because raw[] is built
    // from the same constants.
    if (refused && (label == texts::kChipFull || label == texts::kChipHalf)) continue;
    QuickAmount chip;
    chip.label = qs(label);
    chip.value = roundedAmount(value, tenant);
    // size() counts UTF-16 units, so a four-letter Arabic label counts as 4 and gets the
    // separator, although its UTF-8 form takes 8 bytes.
    chip.text = chip.label + (chip.label.size() <= 4 ? qs(texts::kChipSeparator) : QString()) +
                qs(model::formatNumber(chip.value, decimalsOf(tenant)));
    chips.push_back(std::move(chip));
  }
  return chips;
}

PaymentModalModel::PaymentModalModel(QObject* parent)
    : ViewModel(parent),
      method_(qs(texts::kMethodCash)),
      codec_(std::make_unique<platform::QtImageCodec>()),
      fileDialog_(this) {}

PaymentModalModel::~PaymentModalModel() = default;

// The watches are set before the first seeding attempt: an editing id given before the context is
// handled here, and a payment that loads later is picked up when sessionPayments changes.
void PaymentModalModel::attach(AppContext& context) {
  fileDialog_.setDesktopDialog(context.imageFileDialog());
  auto& app = context.app();
  bridge_.watch([this] { emit formChanged(); emit headerChanged(); }, app.tenant,
                app.isStoreReady);
  bridge_.watch([this] { seedIfNeeded(); }, app.sessionPayments);
  seedIfNeeded();
  emit headerChanged();
  emit formChanged();
}

void PaymentModalModel::setShopName(const QString& name) {
  if (name == shopName_) return;
  shopName_ = name;
  emit headerChanged();
}

void PaymentModalModel::setBalance(double balance) {
  if (balance == balance_) return;
  balance_ = balance;
  emit headerChanged();
  emit formChanged();
}

void PaymentModalModel::setEditingPaymentId(const QString& id) {
  if (id == editingPaymentId_) return;
  editingPaymentId_ = id;
  // Another payment is seeded from its own record; a payment that is not (yet) in the mirror
  // never shows the fields of the one before.
  didSeed_ = false;
  editing_.reset();
  // An empty id drops the edited record but leaves the amount, method and note as they are; just a
  // new id blanks them.
  if (!id.isEmpty()) {
    amount_.reset();
    amountText_.clear();
    method_ = qs(texts::kMethodCash);
    note_.clear();
  }
  emit headerChanged();
  seedIfNeeded();
  emit formChanged();
}

void PaymentModalModel::setOrderId(const QString& id) {
  if (id == orderId_) return;
  orderId_ = id;
  emit orderIdChanged();
}

void PaymentModalModel::setCustomerId(const QString& id) {
  if (id == customerId_) return;
  customerId_ = id;
  emit orderIdChanged();
}

// Copies the edited payment into the fields, once: later changes of the mirror never overwrite
// what the rep has changed.
void PaymentModalModel::seedIfNeeded() {
  // An id set before attach() has no app state to search, so didSeed_ stays false and attach()
  // tries again.
  if (didSeed_ || !attached() || editingPaymentId_.isEmpty()) return;
  const std::string id = editingPaymentId_.toStdString();
  auto& app = appContext()->app();
  // When no payment matches, didSeed_ stays false and the next change of sessionPayments searches
  // again. Until then editing_ is empty, which makes save() refuse the edit.
  for (const auto& [customer, payments] : app.sessionPayments.get()) {
    for (const auto& payment : payments) {
      if (payment.id != id) continue;
      didSeed_ = true;
      editing_ = payment;
      // An amount the store could not read is not put in the field as a figure: the rep types
      // the payment's amount anew.
      if (!payment.amount) {
        setAmount(std::nullopt, QString());
      } else {
        // The amount goes to text and back, so the value held is the one the field shows: with two
        // decimals, a stored 12.341 is held as 12.34.
        const QString text =
            amountFieldText(*payment.amount, locale_, decimalsOf(app.tenant.get()));
        setAmount(readAmount(text, locale_), text);
      }
      method_ = qs(payment.method);
      note_ = qs(payment.note);
      emit formChanged();
      return;
    }
  }
}

QString PaymentModalModel::title() const {
  return qs(editMode() ? texts::kEditPaymentTitle : texts::kNewPaymentTitle);
}

// A balance figure needs the tenant's currency, so it is written only for a new payment with a
// context; a balance that isMoneyAmount() rejects gets a fixed text instead.
QString PaymentModalModel::subtitle() const {
  if (editMode() || !attached()) return shopName_;
  if (!model::isMoneyAmount(balance_)) {
    return shopName_ + qs(texts::kChipSeparator) + qs(texts::kBalanceRefused);
  }
  return shopName_ + qs(texts::kDueInfix) + qs(moneyText(appContext()->app().tenant.get(), balance_));
}

QString PaymentModalModel::currency() const {
  return attached() ? qs(appContext()->app().tenant->currency) : QString();
}

// An empty field counts as 0. Without a context there is no tenant and so no rounding rule, and
// the amount is returned as typed.
double PaymentModalModel::rounded() const {
  if (!attached()) return amount_.value_or(0);
  return roundedAmount(amount_.value_or(0), appContext()->app().tenant.get());
}

QVariantList PaymentModalModel::chips() const {
  QVariantList list;
  if (!attached()) return list;
  const auto& tenant = appContext()->app().tenant.get();
  // Chips are compared by value alone: with a balance of 1000 and 1000 typed, both the full and
  // the thousand chip are selected. An empty or zero field selects none, even when full and half
  // are 0.
  for (const auto& chip : quickAmounts(balance_, tenant)) {
    // Equal at the currency's precision: the field holds the chip's value as it is shown.
    const bool selected =
        amount_ && *amount_ > 0 &&
        !model::isAboveZeroAt(std::abs(*amount_ - chip.value), decimalsOf(tenant));
    list.append(QVariantMap{{QStringLiteral("label"), chip.label},
                            {QStringLiteral("text"), chip.text},
                            {QStringLiteral("selected"), selected}});
  }
  return list;
}

QVariantList PaymentModalModel::methods() const {
  QVariantList list;
  for (const Method& method : kMethods) {
    list.append(QVariantMap{{QStringLiteral("label"), qs(method.label)},
                            {QStringLiteral("icon"), QString::fromLatin1(method.icon)},
                            {QStringLiteral("selected"), method_ == qs(method.label)}});
  }
  return list;
}

// False during an edit even for a cheque, so an edited cheque payment is not held back by
// chequePhotoMissing().
bool PaymentModalModel::showsChequeSection() const {
  return method_ == qs(texts::kMethodCheque) && !editMode();
}

bool PaymentModalModel::chequePhotoMissing() const {
  return showsChequeSection() && chequeImage_ == nullptr;
}

QString PaymentModalModel::confirmTitle() const {
  const QString prefix = qs(editMode() ? texts::kSaveEditPrefix : texts::kConfirmPrefix);
  // An amount the app cannot hold is not written out as a figure (1e300 has 301 digits).
  if (!attached() || amountTooLarge()) return prefix;
  return prefix + qs(moneyText(appContext()->app().tenant.get(), rounded()));
}

// Tests the rounded value because that is what would be recorded, so an amount that passes the
// limit only through rounding counts as too large. An empty field does not.
bool PaymentModalModel::amountTooLarge() const {
  return amount_.has_value() && !model::isMoneyAmount(rounded());
}

bool PaymentModalModel::confirmEnabled() const {
  return attached() && amount_ && *amount_ > 0 && !amountTooLarge() &&
         appContext()->app().isStoreReady.get() && !chequePhotoMissing() && !saving_;
}

QString PaymentModalModel::confirmMessage() const {
  return amountTooLarge() ? qs(texts::kAmountTooLarge) : QString();
}

// The text is kept beside the value, so the field goes on showing what was typed while amount_
// holds what was read from it.
void PaymentModalModel::setAmount(std::optional<double> amount, QString text) {
  amount_ = amount;
  amountText_ = std::move(text);
  emit formChanged();
}

void PaymentModalModel::editAmount(const QString& text) { setAmount(readAmount(text, locale_), text); }

void PaymentModalModel::pickChip(int index) {
  if (!attached()) return;
  // The list is rebuilt from the current balance and tenant, so an index left over from a longer
  // list can be out of range and is then ignored.
  const auto list = quickAmounts(balance_, appContext()->app().tenant.get());
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  // The field shows the amount in the currency's decimals and the payment records what the
  // field reads, never a longer double behind it.
  const QString text = amountFieldText(list[static_cast<std::size_t>(index)].value, locale_,
                                       decimalsOf(appContext()->app().tenant.get()));
  setAmount(readAmount(text, locale_), text);
}

void PaymentModalModel::selectMethod(const QString& label) {
  // An unknown label is ignored here, but seedIfNeeded() takes a record's method unchecked; if it
  // is not in kMethods, methods() marks none as selected.
  const bool known = std::any_of(std::begin(kMethods), std::end(kMethods),
                                 [&](const Method& method) { return qs(method.label) == label; });
  if (!known || label == method_) return;
  method_ = label;  // the photo stays: it shows again when the cheque is chosen again
  emit formChanged();
}

void PaymentModalModel::setNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  emit formChanged();
}

platform::ImagePicker& PaymentModalModel::picker() {
  if (attached() && appContext()->imagePicker()) return *appContext()->imagePicker();
  return fileDialog_;
}

void PaymentModalModel::capturePhoto() {
  // capturing_ spans the whole request and blocks a second one, while showCapture_ covers just the
  // camera. That lets cameraUnavailable() hide the camera and keep the request open for the
  // library pick.
  if (capturing_) return;
  capturing_ = true;
  showCapture_ = true;
  emit chequeChanged();
}

void PaymentModalModel::cameraCaptured(const QImage& picture) {
  // A picture that arrives after the camera was given up is dropped, so it cannot end a library
  // pick still in progress.
  if (!showCapture_) return;
  showCapture_ = false;
  capturing_ = false;
  if (auto image = platform::QtImageCodec::fromQImage(picture)) {
    setChequeImage(std::move(image));  // a cancel keeps the earlier photo
  } else {
    emit chequeChanged();
  }
}

void PaymentModalModel::cameraUnavailable() {
  if (!showCapture_) return;
  showCapture_ = false;
  emit chequeChanged();
  // The context's picker can outlive this modal and answer late, so the callback holds the modal
  // weakly and checks it first.
  QPointer<PaymentModalModel> self(this);
  picker().pickFromLibrary([self](std::shared_ptr<const platform::Image> image) {
    if (self.isNull()) return;
    self->capturing_ = false;
    if (image) {
      self->setChequeImage(std::move(image));  // a cancel keeps the earlier photo
    } else {
      emit self->chequeChanged();
    }
  });
}

void PaymentModalModel::removePhoto() { setChequeImage(nullptr); }

void PaymentModalModel::setChequeImage(std::shared_ptr<const platform::Image> image) {
  chequeImage_ = std::move(image);
  // Cleared first, so an image without a size, or one that fails to encode, shows no thumbnail
  // instead of the previous picture's.
  chequeThumbnail_.clear();
  if (chequeImage_ && chequeImage_->width() > 0 && chequeImage_->height() > 0) {
    // Fits the longer side into 240 pixels and never enlarges: 960 x 480 gives a scale of 0.25 and
    // a 240 x 120 thumbnail, while 100 x 50 keeps its size. The minimum of 1 below serves long
    // strips: at 5000 x 10 the height comes to 0.48, which would truncate to 0.
    const double scale = std::min(1.0, static_cast<double>(kThumbnailSide) /
                                           std::max(chequeImage_->width(), chequeImage_->height()));
    const int width = std::max(1, static_cast<int>(chequeImage_->width() * scale));
    const int height = std::max(1, static_cast<int>(chequeImage_->height() * scale));
    if (const auto jpeg = codec_->encodeJpeg(*chequeImage_, width, height, 0.8)) {
      chequeThumbnail_ = QStringLiteral("data:image/jpeg;base64,") +
                         QString::fromLatin1(QByteArray::fromStdString(*jpeg).toBase64());
    }
  }
  emit chequeChanged();
  // The photo decides chequePhotoMissing() and through it confirmEnabled(), so the form has to be
  // told as well.
  emit formChanged();
}

void PaymentModalModel::finishSave() {
  // The fields are left alone, so after a failure the rep can confirm the same entry again.
  saving_ = false;
  emit formChanged();
}

void PaymentModalModel::save() {
  // The rules the confirm button shows are checked again here: a tap that reaches a button
  // whose binding has not caught up saves nothing.
  if (!attached() || saving_ || !amount_ || !(*amount_ > 0) || chequePhotoMissing()) return;
  auto& context = *appContext();
  auto& app = context.app();
  const auto& tenant = app.tenant.get();

  if (editMode()) {
    // The id, date and order come from editing_, so an edit cannot start before seeding has found
    // the record. The form's own customerId_ and orderId_ play no part in it.
    if (!app.isStoreReady.get() || !editing_) return;
    saving_ = true;
    emit formChanged();
    spawnGuarded(app.mainExecutor(), this,
                 editPayment(context.appPtr(), editing_->id, roundedAmount(amount_.value_or(0), tenant),
                             method_.toStdString(), note_.toStdString(), editing_->date,
                             editing_->orderId),
                 [this] { finishSave(); }, [this](std::exception_ptr) { finishSave(); });
    return;
  }

  // The photo of a cheque, reduced and encoded; a photo that cannot be encoded leaves the
  // payment without one.
  std::optional<std::string> photo;
  // The method is checked as well as the image, because a photo survives a switch to another
  // method and must not go out with a cash payment.
  if (method_ == qs(texts::kMethodCheque) && chequeImage_ && chequeImage_->width() > 0 &&
      chequeImage_->height() > 0) {
    photo = services::encodeChequePhoto(*codec_, *chequeImage_);
  }
  if (!app.isStoreReady.get()) return;
  const double amount = roundedAmount(amount_.value_or(0), tenant);
  const std::string customerId =
      customerId_.isEmpty() ? app.activeTab.get() : customerId_.toStdString();
  // A clock set before 1970 gives a negative count; without the clamp, the cast to unsigned would
  // turn -1 into a huge timestamp.
  const auto millis = std::max<std::int64_t>(0, app.now().time_since_epoch().count());
  // The id is made here because the photo file and the payment record must share it.
  const std::string id = model::uuidString(model::uuidV7Bytes(static_cast<std::uint64_t>(millis)));
  // The file is written before the record starts, so a failed record can remove it.
  if (photo) app.saveChequePhoto(*photo, id);
  std::optional<std::string> order;
  if (!orderId_.isEmpty()) order = orderId_.toStdString();
  // Set before the task starts, so a second tap while it runs returns at the top of save() and
  // records nothing twice.
  saving_ = true;
  emit formChanged();
  spawnGuarded(app.mainExecutor(), this,
               recordPayment(context.appPtr(), id, customerId, amount, method_.toStdString(),
                             note_.toStdString(), std::move(order), std::move(photo)),
               [this] { finishSave(); }, [this](std::exception_ptr) { finishSave(); });
}

}  // namespace dz::ui
