#pragma once
// PaymentModalModel: a new payment of the active customer, or an edit of one of its payments.
// It keeps only what is being typed (amount, method, note and, for a new cheque, the photo),
// offers the four quick amounts cash-rounded, enables the confirm button only for a payment
// that can be saved, and on save hands the payment to the app state without waiting for it.
//
// The amount is read in the device's locale (Arabic-Indic digits too) and only a finite
// decimal number counts; one past what a sum of money holds keeps the confirm button off, with
// the reason under it, and the field as typed. A save while an earlier one of this modal still runs does nothing.
//
// GUI thread only.
#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

#include "model/domain_types.h"
#include "model/tenant_settings.h"
#include "platform/image_codec.h"
#include "platform/image_picker.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/photo_file_picker.h"

namespace dz::ui {

// One quick-amount chip: its label, the text it shows and its (rounded) value.
struct QuickAmount {
  QString label;
  QString text;
  double value = 0;
};

// The four chips for `balance` with the tenant's rounding and decimals: the full balance and
// half of it (0 when negative), 1000 and 500, each cash-rounded. A label of at most four
// characters is followed by " · " before the number; a longer one directly by the number.
// A refused balance (not an amount of money: NaN) gives only the chips of 1000 and 500.
std::vector<QuickAmount> quickAmounts(double balance, const model::TenantSettings& tenant);

// `amount` rounded to the tenant's cash step in its mode ("up"/"down" once trimmed and
// lower-cased; any other text rounds to the nearest step).
double roundedAmount(double amount, const model::TenantSettings& tenant);

class PaymentModalModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // ---- Inputs from the opener
  // The customer's name (header subtitle).
  Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY headerChanged)
  // The balance the opener worked out; may be 0 or negative. NaN when the opener's balance is
  // refused (a corrupt amount among the customer's orders or payments): the subtitle says so
  // and no chip offers a share of it.
  Q_PROPERTY(double balance READ balance WRITE setBalance NOTIFY headerChanged)
  // The id of the payment to edit; "" for a new payment.
  Q_PROPERTY(QString editingPaymentId READ editingPaymentId WRITE setEditingPaymentId NOTIFY
                 headerChanged)
  // The order a new payment is for; "" for none.
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
  // The customer a new payment is recorded for; "" for the active tab's (default).
  Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY orderIdChanged)

  // ---- What the modal shows
  Q_PROPERTY(bool editMode READ editMode NOTIFY headerChanged)
  Q_PROPERTY(QString title READ title NOTIFY headerChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
  Q_PROPERTY(QString currency READ currency NOTIFY formChanged)
  // The amount field's text, as typed or as a chip or the edited payment set it.
  Q_PROPERTY(QString amountText READ amountText NOTIFY formChanged)
  Q_PROPERTY(bool hasAmount READ hasAmount NOTIFY formChanged)
  Q_PROPERTY(double amount READ amountValue NOTIFY formChanged)
  // [{label, text, selected}] in chip order.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY formChanged)
  // [{label, icon, selected}] in method order.
  Q_PROPERTY(QVariantList methods READ methods NOTIFY formChanged)
  Q_PROPERTY(QString method READ method WRITE selectMethod NOTIFY formChanged)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)
  Q_PROPERTY(bool showsChequeSection READ showsChequeSection NOTIFY formChanged)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY formChanged)
  Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY formChanged)
  // Why the confirm button is off when the typed amount is one the app cannot hold (past what a
  // sum of money holds: kAmountTooLarge); "" otherwise.
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY formChanged)

  // ---- The cheque photo
  Q_PROPERTY(bool hasChequePhoto READ hasChequePhoto NOTIFY chequeChanged)
  // The photo reduced for the 104 x 66 thumbnail, as a data URL; "" without a photo.
  Q_PROPERTY(QString chequeThumbnail READ chequeThumbnail NOTIFY chequeChanged)
  // A picture is being taken or picked.
  Q_PROPERTY(bool capturing READ capturing NOTIFY chequeChanged)
  // The full-screen picture taker is shown; its answer comes through cameraCaptured, or
  // cameraUnavailable where the device's camera cannot be used.
  Q_PROPERTY(bool showCapture READ showCapture NOTIFY chequeChanged)
  // The file dialog picker, the photo library where the app gave no picker of its own.
  Q_PROPERTY(QObject* fileDialog READ fileDialog CONSTANT)

 public:
  explicit PaymentModalModel(QObject* parent = nullptr);
  ~PaymentModalModel() override;

  QString shopName() const { return shopName_; }
  void setShopName(const QString& name);
  double balance() const { return balance_; }
  void setBalance(double balance);
  QString editingPaymentId() const { return editingPaymentId_; }
  void setEditingPaymentId(const QString& id);
  QString orderId() const { return orderId_; }
  void setOrderId(const QString& id);
  QString customerId() const { return customerId_; }
  void setCustomerId(const QString& id);

  bool editMode() const { return !editingPaymentId_.isEmpty(); }
  QString title() const;
  QString subtitle() const;
  QString currency() const;
  QString amountText() const { return amountText_; }
  bool hasAmount() const { return amount_.has_value(); }
  double amountValue() const { return amount_.value_or(0); }
  std::optional<double> amount() const { return amount_; }
  QVariantList chips() const;
  QVariantList methods() const;
  QString method() const { return method_; }
  QString note() const { return note_; }
  bool showsChequeSection() const;
  bool chequePhotoMissing() const;
  QString confirmTitle() const;
  bool confirmEnabled() const;
  QString confirmMessage() const;
  // The typed amount, cash-rounded, is not an amount of money (model::isMoneyAmount).
  bool amountTooLarge() const;
  // The amount the payment is saved with: the typed amount (0 when none) cash-rounded.
  double rounded() const;

  bool hasChequePhoto() const { return chequeImage_ != nullptr; }
  QString chequeThumbnail() const { return chequeThumbnail_; }
  bool capturing() const { return capturing_; }
  bool showCapture() const { return showCapture_; }
  QObject* fileDialog() { return &fileDialog_; }

  // The locale the amount is shown and read in (the device's by default).
  void setLocale(const QLocale& locale) { locale_ = locale; }

  // The rep typed into the amount field.
  Q_INVOKABLE void editAmount(const QString& text);
  // A quick-amount chip, by position: sets the amount to its value.
  Q_INVOKABLE void pickChip(int index);
  Q_INVOKABLE void selectMethod(const QString& label);
  Q_INVOKABLE void setNote(const QString& note);

  // Opens the picture taker for the cheque photo (a second request while one waits does
  // nothing).
  Q_INVOKABLE void capturePhoto();
  // The picture taker's answer: the picture taken, or a null one when the rep cancelled (the
  // earlier photo then stays). Closes the taker.
  Q_INVOKABLE void cameraCaptured(const QImage& picture);
  // The camera cannot be used: the taker closes and the photo library is asked instead (the
  // app's picture picker, else the file dialog).
  Q_INVOKABLE void cameraUnavailable();
  Q_INVOKABLE void removePhoto();
  // The photo as the picker gave it (tests and the picker's answer).
  void setChequeImage(std::shared_ptr<const platform::Image> image);

  // Saves: records the new payment (its cheque photo written first) or rewrites the edited
  // one, in a task it does not wait for. Nothing is saved while the store is not ready or while
  // an earlier save of this modal still runs. The view closes the modal after it in any case.
  Q_INVOKABLE void save();
  // A save handed to the app state has not finished yet.
  bool saving() const { return saving_; }

 signals:
  void headerChanged();
  void orderIdChanged();
  void formChanged();
  void chequeChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void seedIfNeeded();
  void finishSave();
  platform::ImagePicker& picker();
  void setAmount(std::optional<double> amount, QString text);

  QString shopName_;
  double balance_ = 0;
  QString editingPaymentId_;
  QString orderId_;
  QString customerId_;
  std::optional<model::Payment> editing_;
  bool didSeed_ = false;

  std::optional<double> amount_;
  QString amountText_;
  QString method_;
  QString note_;
  std::shared_ptr<const platform::Image> chequeImage_;
  QString chequeThumbnail_;
  bool capturing_ = false;
  bool showCapture_ = false;
  bool saving_ = false;

  QLocale locale_;
  std::unique_ptr<platform::ImageCodec> codec_;
  // The photo library where the app gave no picker (QML shows its dialog).
  FileDialogPhotoPicker fileDialog_;
};

}  // namespace dz::ui
