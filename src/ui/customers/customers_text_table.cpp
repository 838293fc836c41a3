/*
 * Gives QML access to the C++ text constants through one object and one map. An engine obtains the
 * object from create(), and a binding then reads property t, which calls table() and looks the
 * text up by key. Both the object and the map are function-local statics, built on first use and
 * kept until the process ends, so all engines see the same texts. Nothing changes the map after it
 * is built, which is what allows t to be a CONSTANT property without a notify signal.
 */
#include "ui/customers/customers_text_table.h"


#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"
#include "ui/kit/process_singleton.h"

namespace dz::ui {

namespace texts = customers_texts;

// Qt calls this factory because the constructor is private. With a public default constructor it
// would ignore create() and build a separate object for each engine. The engine arguments go
// unused, as the instance belongs to none of them.
CustomersText* CustomersText::create(QQmlEngine*, QJSEngine*) {
  static CustomersText instance;
  // A QML engine by default owns, and finally deletes, what a singleton factory returns. This
  // object has static storage and must not be deleted, so do not return its address directly.
  return sharedWithQml(instance);
}

// Returning by value is cheap: QVariantMap is implicitly shared, so a call copies a reference and
// not the entries.
QVariantMap CustomersText::table() const {
  // The keys are typed by hand and the compiler does not check them against the constants:
  // kWhatsApp becomes "whatsApp" and kAgeing31 becomes "ageing31". A key missing here reads as
  // undefined in QML, and if a key appeared twice the later entry would win silently. When a
  // constant is added or renamed, change its entry here and the QML that reads it together.
  // Entries ending in Prefix or Infix, and the separators, are pieces to be joined with values,
  // and their spaces must survive the copy.
  static const QVariantMap table{
      {QStringLiteral("pickerTitle"), qs(texts::kPickerTitle)},
      {QStringLiteral("pickerSubtitle"), qs(texts::kPickerSubtitle)},
      {QStringLiteral("pickerSearchPlaceholder"), qs(texts::kPickerSearchPlaceholder)},
      {QStringLiteral("newCustomer"), qs(texts::kNewCustomer)},
      {QStringLiteral("newCustomerLabel"), qs(texts::kNewCustomerLabel)},
      {QStringLiteral("manageCustomers"), qs(texts::kManageCustomers)},
      {QStringLiteral("openNow"), qs(texts::kOpenNow)},
      {QStringLiteral("noDebt"), qs(texts::kNoDebt)},
      {QStringLiteral("summarySeparator"), qs(texts::kSummarySeparator)},
      {QStringLiteral("lastOrderPrefix"), qs(texts::kLastOrderPrefix)},
      {QStringLiteral("agoPrefix"), qs(texts::kAgoPrefix)},
      {QStringLiteral("noMatchTitle"), qs(texts::kNoMatchTitle)},
      {QStringLiteral("noMatchSubtitle"), qs(texts::kNoMatchSubtitle)},
      {QStringLiteral("loadingCustomers"), qs(texts::kLoadingCustomers)},
      {QStringLiteral("loadingCustomersLabel"), qs(texts::kLoadingCustomersLabel)},
      {QStringLiteral("noCustomersTitle"), qs(texts::kNoCustomersTitle)},
      {QStringLiteral("noCustomersCreateHint"), qs(texts::kNoCustomersCreateHint)},
      {QStringLiteral("noCustomersManageHint"), qs(texts::kNoCustomersManageHint)},
      {QStringLiteral("loadFailedTitle"), qs(texts::kLoadFailedTitle)},
      {QStringLiteral("loadFailedSubtitle"), qs(texts::kLoadFailedSubtitle)},
      {QStringLiteral("retry"), qs(texts::kRetry)},
      {QStringLiteral("methodCash"), qs(texts::kMethodCash)},
      {QStringLiteral("methodTransfer"), qs(texts::kMethodTransfer)},
      {QStringLiteral("methodCheque"), qs(texts::kMethodCheque)},
      {QStringLiteral("editPaymentTitle"), qs(texts::kEditPaymentTitle)},
      {QStringLiteral("newPaymentTitle"), qs(texts::kNewPaymentTitle)},
      {QStringLiteral("dueInfix"), qs(texts::kDueInfix)},
      {QStringLiteral("amountLabel"), qs(texts::kAmountLabel)},
      {QStringLiteral("amountPlaceholder"), qs(texts::kAmountPlaceholder)},
      {QStringLiteral("methodLabel"), qs(texts::kMethodLabel)},
      {QStringLiteral("noteLabel"), qs(texts::kNoteLabel)},
      {QStringLiteral("notePlaceholder"), qs(texts::kNotePlaceholder)},
      {QStringLiteral("saveEditPrefix"), qs(texts::kSaveEditPrefix)},
      {QStringLiteral("confirmPrefix"), qs(texts::kConfirmPrefix)},
      {QStringLiteral("cancel"), qs(texts::kCancel)},
      {QStringLiteral("chipFull"), qs(texts::kChipFull)},
      {QStringLiteral("chipHalf"), qs(texts::kChipHalf)},
      {QStringLiteral("chipThousand"), qs(texts::kChipThousand)},
      {QStringLiteral("chipFiveHundred"), qs(texts::kChipFiveHundred)},
      {QStringLiteral("chipSeparator"), qs(texts::kChipSeparator)},
      {QStringLiteral("chequePhotoLabel"), qs(texts::kChequePhotoLabel)},
      {QStringLiteral("captureCheque"), qs(texts::kCaptureCheque)},
      {QStringLiteral("captureChequeSubtitle"), qs(texts::kCaptureChequeSubtitle)},
      {QStringLiteral("captureChequeHint"), qs(texts::kCaptureChequeHint)},
      {QStringLiteral("chequeAttached"), qs(texts::kChequeAttached)},
      {QStringLiteral("chequeUploadsWithPayment"), qs(texts::kChequeUploadsWithPayment)},
      {QStringLiteral("retake"), qs(texts::kRetake)},
      {QStringLiteral("remove"), qs(texts::kRemove)},
      {QStringLiteral("close"), qs(texts::kClose)},
      {QStringLiteral("editCustomerLabel"), qs(texts::kEditCustomerLabel)},
      {QStringLiteral("sell"), qs(texts::kSell)},
      {QStringLiteral("pay"), qs(texts::kPay)},
      {QStringLiteral("call"), qs(texts::kCall)},
      {QStringLiteral("whatsApp"), qs(texts::kWhatsApp)},
      {QStringLiteral("owes"), qs(texts::kOwes)},
      {QStringLiteral("noDebtLabel"), qs(texts::kNoDebtLabel)},
      {QStringLiteral("owesLabelPrefix"), qs(texts::kOwesLabelPrefix)},
      {QStringLiteral("tabOverview"), qs(texts::kTabOverview)},
      {QStringLiteral("tabActivity"), qs(texts::kTabActivity)},
      {QStringLiteral("countryCodeTitle"), qs(texts::kCountryCodeTitle)},
      {QStringLiteral("palestineCode"), qs(texts::kPalestineCode)},
      {QStringLiteral("israelCode"), qs(texts::kIsraelCode)},
      {QStringLiteral("telPrefix"), qs(texts::kTelPrefix)},
      {QStringLiteral("contactPerson"), qs(texts::kContactPerson)},
      {QStringLiteral("phone"), qs(texts::kPhone)},
      {QStringLiteral("route"), qs(texts::kRoute)},
      {QStringLiteral("tier"), qs(texts::kTier)},
      {QStringLiteral("since"), qs(texts::kSince)},
      {QStringLiteral("ordersCount"), qs(texts::kOrdersCount)},
      {QStringLiteral("totalPurchases"), qs(texts::kTotalPurchases)},
      {QStringLiteral("averageOrder"), qs(texts::kAverageOrder)},
      {QStringLiteral("ageingTitle"), qs(texts::kAgeingTitle)},
      {QStringLiteral("ageingCurrent"), qs(texts::kAgeingCurrent)},
      {QStringLiteral("ageing31"), qs(texts::kAgeing31)},
      {QStringLiteral("ageing61"), qs(texts::kAgeing61)},
      {QStringLiteral("ageing90"), qs(texts::kAgeing90)}};
  return table;
}

}  // namespace dz::ui
