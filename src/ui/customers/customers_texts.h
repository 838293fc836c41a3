/*
 * Defines the wording as compile-time constants, grouped by screen area, which C++ code reads
 * directly and which CustomersText copies in part into a map for QML. Being inline, each constant
 * has one definition however many sources include the header, and the pointers stay valid for the
 * whole run. Sentences that contain a value are cut into pieces around it, and the pieces carry
 * their own spaces, so trimming one joins words together. Some wordings occur under several names;
 * each name can change without touching the others.
 */
#pragma once
// Every text the customer and payment screens show, byte for byte, in one place.
namespace dz::ui::customers_texts {

// ---- Client picker
inline constexpr const char* kPickerTitle = "اختر زبون";
inline constexpr const char* kPickerSubtitle = "اختر سوبر ماركت لبدء أو متابعة زيارة";
inline constexpr const char* kPickerSearchPlaceholder = "ابحث بالاسم أو المنطقة…";
inline constexpr const char* kNewCustomer = "زبون جديد";
inline constexpr const char* kNewCustomerLabel = "إضافة زبون جديد";
inline constexpr const char* kManageCustomers = "إدارة الزبائن";
inline constexpr const char* kOpenNow = "مفتوح الآن";
inline constexpr const char* kNoDebt = "لا مديونية";
// The spaces on both sides are part of the text; code that joins with it adds none.
inline constexpr const char* kSummarySeparator = " · ";
inline constexpr const char* kLastOrderPrefix = "آخر طلب ";
inline constexpr const char* kAgoPrefix = "منذ ";
inline constexpr const char* kNoMatchTitle = "لا يوجد زبون مطابق";
inline constexpr const char* kNoMatchSubtitle = "جرّب اسمًا أو منطقة مختلفة.";
inline constexpr const char* kLoadingCustomers = "جاري تحميل الزبائن…";
// The words of kLoadingCustomers without the ellipsis; keep the two in step.
inline constexpr const char* kLoadingCustomersLabel = "جاري تحميل الزبائن";
inline constexpr const char* kNoCustomersTitle = "لا يوجد زبائن بعد";
// Quotes the wording of kNewCustomer and says that it is above, so renaming or moving that button
// means changing this sentence too.
inline constexpr const char* kNoCustomersCreateHint = "اضغط «زبون جديد» أعلاه لإضافة أول زبون.";
// Names the console by its title, so it has to follow kConsoleTitle and kManageCustomers.
inline constexpr const char* kNoCustomersManageHint = "أضف زبائن من شاشة إدارة الزبائن.";
inline constexpr const char* kLoadFailedTitle = "تعذّر تحميل الزبائن";
inline constexpr const char* kLoadFailedSubtitle = "حدث خطأ في قراءة البيانات المحلية.";
inline constexpr const char* kRetry = "إعادة المحاولة";

// ---- Payment modal
inline constexpr const char* kMethodCash = "نقدًا";
inline constexpr const char* kMethodTransfer = "تحويل";
inline constexpr const char* kMethodCheque = "شيك";
inline constexpr const char* kEditPaymentTitle = "تعديل دفعة";
inline constexpr const char* kNewPaymentTitle = "تسجيل دفعة";
// Stands between two values and brings the separator and both outer spaces: a name, this and 250
// read "سوق · مستحق 250".
inline constexpr const char* kDueInfix = " · مستحق ";
inline constexpr const char* kAmountLabel = "المبلغ المستلم";
inline constexpr const char* kAmountPlaceholder = "0";
inline constexpr const char* kMethodLabel = "طريقة الدفع";
inline constexpr const char* kNoteLabel = "ملاحظة (اختياري)";
inline constexpr const char* kNotePlaceholder = "رقم الإيصال أو ملاحظة…";
// Ends in a separator, so it needs a value after it, as does kConfirmPrefix: with 250 it reads
// "حفظ التعديل · 250".
inline constexpr const char* kSaveEditPrefix = "حفظ التعديل · ";
inline constexpr const char* kConfirmPrefix = "تأكيد الدفعة · ";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kChipFull = "كامل المبلغ";
inline constexpr const char* kChipHalf = "النصف";
// 1000 in Arabic-Indic digits, and 500 below. These are wording only, so the amount a chip stands
// for has to be kept equal to its text by hand.
inline constexpr const char* kChipThousand = "١٠٠٠";
inline constexpr const char* kChipFiveHundred = "٥٠٠";
inline constexpr const char* kChipSeparator = " · ";

// ---- Cheque photo section
inline constexpr const char* kChequePhotoLabel = "صورة الشيك";
inline constexpr const char* kCaptureCheque = "التقاط صورة الشيك";
inline constexpr const char* kCaptureChequeSubtitle = "صوّر الشيك لإرفاقه بالدفعة";
inline constexpr const char* kCaptureChequeHint =
    "يفتح الكاميرا أو معرض الصور لإرفاق صورة الشيك بالدفعة";
inline constexpr const char* kChequeAttached = "تم إرفاق صورة الشيك";
// Tells the user that the photo goes up together with the payment; reword it if the upload ever
// happens at another time.
inline constexpr const char* kChequeUploadsWithPayment = "ستُرفع مع الدفعة";
inline constexpr const char* kRetake = "إعادة الالتقاط";
inline constexpr const char* kRemove = "إزالة";

// ---- Customer hub
inline constexpr const char* kClose = "إغلاق";
inline constexpr const char* kEditCustomerLabel = "تعديل الزبون";
inline constexpr const char* kSell = "بيع";
inline constexpr const char* kPay = "دفعة";
inline constexpr const char* kCall = "اتصال";
inline constexpr const char* kWhatsApp = "واتساب";
inline constexpr const char* kOwes = "مستحقّة عليه";
// A longer form of kNoDebt that also names the customer, for use where the surroundings do not
// make that clear.
inline constexpr const char* kNoDebtLabel = "لا مديونية على الزبون";
inline constexpr const char* kOwesLabelPrefix = "مستحقّة على الزبون ";
// In place of a balance made of a corrupt stored amount (also the picker's pill).
inline constexpr const char* kBalanceRefused = "تعذّر قراءة الرصيد";
// Under the payment's confirm button, for an amount past what a sum of money holds.
inline constexpr const char* kAmountTooLarge = "المبلغ أكبر من الحد المسموح";
// In place of an order's or a payment's amount the store read as unreadable (the feed's row),
// and the toast of a reprint or share of such an order.
inline constexpr const char* kAmountUnreadable = "تعذّر قراءة المبلغ";
inline constexpr const char* kTabOverview = "نظرة عامة";
inline constexpr const char* kTabActivity = "المعاملات";
inline constexpr const char* kCountryCodeTitle = "اختر رمز الدولة للرقم";
// The escape is a right-to-left mark, which is invisible but has a strong direction. It keeps the
// digits after it from being ordered by the Arabic letters before it.
inline constexpr const char* kPalestineCode = "فلسطين \u200F+970";
// With no letters in the text, the mark is the one character that gives it a right-to-left
// direction. Console rows do the opposite and put a left-to-right mark before the phone.
inline constexpr const char* kIsraelCode = "\u200F+972";
// Not wording but the start of a link that a phone number completes, so it must not be translated.
inline constexpr const char* kTelPrefix = "tel://";

// ---- Customer overview
inline constexpr const char* kContactPerson = "مسؤول التعامل";
inline constexpr const char* kPhone = "الهاتف";
inline constexpr const char* kRoute = "خط السير";
inline constexpr const char* kTier = "فئة السعر";
inline constexpr const char* kSince = "زبون منذ";
inline constexpr const char* kOrdersCount = "إجمالي الطلبات";
inline constexpr const char* kTotalPurchases = "إجمالي المشتريات";
inline constexpr const char* kAverageOrder = "متوسط الطلب";
inline constexpr const char* kAgeingTitle = "أعمار الدين";
// The four ranges meet without gap or overlap: day 30 is still current, 31 opens the second, 90
// closes the third and 91 falls in the last. The limits used to sort the debts must match these
// texts.
inline constexpr const char* kAgeingCurrent = "حالي · ٠–٣٠ يوم";
inline constexpr const char* kAgeing31 = "٣١–٦٠ يوم";
inline constexpr const char* kAgeing61 = "٦١–٩٠ يوم";
inline constexpr const char* kAgeing90 = "أكثر من ٩٠ يوم";

// ---- Activity feed
inline constexpr const char* kFeedOrdersSuffix = " طلب · ";
// Follows a count, as kFeedOrdersSuffix does, and that one already ends in the separator: 3 orders
// and 2 payments read "3 طلب · 2 دفعة".
inline constexpr const char* kFeedPaymentsSuffix = " دفعة";
inline constexpr const char* kFeedEmptyTitle = "لا توجد معاملات بعد";
inline constexpr const char* kFeedEmptySubtitle = "طلبات هذا الزبون ودفعاته ستظهر هنا.";
inline constexpr const char* kCancelOrderTitle = "إلغاء الطلب؟";
// The order number goes between this and kCancelOrderNumberedEnd, which starts with its own space.
inline constexpr const char* kCancelOrderNumbered = "سيُلغى الطلب ";
inline constexpr const char* kCancelOrderNumberedEnd =
    " ولن يُحتسب في رصيد الحساب. لا يمكن التراجع.";
// A whole sentence of its own, because the numbered pieces joined around an empty number would
// leave two spaces and lack the word for "this".
inline constexpr const char* kCancelOrderUnnumbered =
    "سيُلغى هذا الطلب ولن يُحتسب في رصيد الحساب. لا يمكن التراجع.";
inline constexpr const char* kConfirmCancel = "تأكيد الإلغاء";
// The word in kCancel also names cancelling an order, so it would be an ambiguous answer to
// kCancelOrderTitle.
inline constexpr const char* kBack = "رجوع";
inline constexpr const char* kDeletePaymentTitle = "حذف الدفعة؟";
// The payment's description goes between this and kDeletePaymentEnd.
inline constexpr const char* kDeletePaymentPrefix = "ستُحذف دفعة ";
inline constexpr const char* kDeletePaymentEnd =
    " وسيُعاد احتسابها في رصيد الحساب. لا يمكن التراجع.";
inline constexpr const char* kConfirmDelete = "تأكيد الحذف";

// ---- Activity order entry
inline constexpr const char* kShowOrderDetails = "عرض تفاصيل الطلب";
inline constexpr const char* kHideOrderDetails = "إخفاء تفاصيل الطلب";
// Also the name shown for a customer without one: consoleRowTexts uses it, so a change here
// reaches the console rows.
inline constexpr const char* kNoNumber = "—";
inline constexpr const char* kPaidMark = "مدفوع";
inline constexpr const char* kPendingSync = "بانتظار المزامنة";
inline constexpr const char* kReplacedMark = "استُبدل";
inline constexpr const char* kCorrectionMark = "تصحيح";
// Needs a count before it and another part after it, as it ends in the separator.
inline constexpr const char* kPiecesSuffix = " قطعة · ";
// The Arabic comma, a different character from the ASCII one, followed by a space.
inline constexpr const char* kNamesJoin = "، ";
inline constexpr const char* kEllipsis = "…";
inline constexpr const char* kTimes = " × ";
// The typographic minus sign and not the ASCII hyphen, so an amount written with it is for display
// and will not parse as a number with the standard functions.
inline constexpr const char* kMinus = "−";
inline constexpr const char* kSubtotal = "المجموع الفرعي";
inline constexpr const char* kOrderDiscount = "خصم الطلب";
inline constexpr const char* kGrandTotal = "الإجمالي";
inline constexpr const char* kNoteTitle = "ملاحظة";
inline constexpr const char* kPrint = "طباعة";
inline constexpr const char* kPrintLabel = "طباعة الإيصال";
inline constexpr const char* kPrintHintPrinting = "جارٍ الطباعة";
inline constexpr const char* kPrintHintReady = "طباعة إيصال هذا الطلب على الطابعة المتصلة";
// The arrow points left because the path is read from right to left: settings first, then printer.
inline constexpr const char* kPrintHintNoPrinter =
    "لا توجد طابعة متصلة — اربط طابعة من الإعدادات ← الطابعة";
inline constexpr const char* kPrintFailed = "تعذّرت الطباعة";
inline constexpr const char* kSharePdf = "مشاركة";
inline constexpr const char* kSharePdfLabel = "تصدير الإيصال كملف PDF ومشاركته";
inline constexpr const char* kShareA4 = "A4";
inline constexpr const char* kShareA4Label = "تصدير الفاتورة بحجم A4 ومشاركتها أو طباعتها";
inline constexpr const char* kEdit = "تعديل";
inline constexpr const char* kEditOrderLabel = "تعديل الطلب";
inline constexpr const char* kEditOrderHint =
    "يفتح شاشة تعديل الطلب لإضافة أصناف أو تغيير الكميات والأسعار والخصم";
inline constexpr const char* kConfirmDraft = "تأكيد";
inline constexpr const char* kConfirmDraftLabel = "تأكيد المسودة";
// This hint and kDeliverHint divide the stock deduction between them: at confirmation for goods
// from the vehicle, at delivery in delivery mode. If that rule changes, both need rewording.
inline constexpr const char* kConfirmDraftHint =
    "يضع المسودة كطلب مؤكد ويخصم المخزون إن كان من السيارة";
inline constexpr const char* kDeliver = "توصيل";
inline constexpr const char* kDeliverLabel = "تم التوصيل";
inline constexpr const char* kDeliverHint = "يسجّل توصيل الطلب ويخصم المخزون إن كان وضع التوصيل";
inline constexpr const char* kCancelOrderLabel = "إلغاء الطلب";
// Promises a confirmation before anything is cancelled, so the action must keep asking first.
// kDeletePaymentHint makes the same promise for payments.
inline constexpr const char* kCancelOrderHint =
    "إجراء لا يمكن التراجع عنه؛ يفتح تأكيدًا قبل إلغاء الطلب";

// ---- Activity payment entry
inline constexpr const char* kPaymentTitlePrefix = "دفعة ";
// The words of kPendingSync with a leading comma, to be appended to a text that is already there.
inline constexpr const char* kPendingSuffix = "، بانتظار المزامنة";
inline constexpr const char* kShowPaymentActions = "عرض إجراءات تعديل وحذف الدفعة";
inline constexpr const char* kHidePaymentActions = "إخفاء إجراءات الدفعة";
inline constexpr const char* kEditPaymentLabel = "تعديل الدفعة";
inline constexpr const char* kEditPaymentHint =
    "يفتح شاشة تعديل الدفعة لتغيير المبلغ أو طريقة الدفع أو الملاحظة";
inline constexpr const char* kDeletePaymentLabel = "حذف الدفعة";
inline constexpr const char* kDeletePaymentHint =
    "إجراء لا يمكن التراجع عنه؛ يفتح تأكيدًا قبل حذف الدفعة";

// ---- Customers console
inline constexpr const char* kConsoleTitle = "إدارة الزبائن";
inline constexpr const char* kMenuLabel = "القائمة";
inline constexpr const char* kAddCustomer = "إضافة زبون";
inline constexpr const char* kBackToSelling = "العودة للبيع";
inline constexpr const char* kConsoleLoadFailedTitle = "تعذّر تحميل الزبائن";
// Differs from kLoadFailedSubtitle by the missing full stop, so the two are not interchangeable.
inline constexpr const char* kConsoleLoadFailedSubtitle = "حدث خطأ في قراءة البيانات المحلية";
inline constexpr const char* kConsoleEmptyTitle = "لا يوجد زبائن بعد";
inline constexpr const char* kConsoleEmptySubtitle = "أضف أول زبون ليبدأ المزامنة مع المنصّة";
// consoleRowTexts puts this between the parts that are present, so a customer with an area and no
// phone shows no separator.
inline constexpr const char* kRowDetailJoin = " · ";
inline constexpr const char* kRowLabelJoin = "، ";
inline constexpr const char* kRowHint = "اضغط للتعديل";

// ---- Customer editor
inline constexpr const char* kEditorNewTitle = "زبون جديد";
inline constexpr const char* kEditorEditTitle = "تعديل الزبون";
inline constexpr const char* kEditorSection = "بيانات الزبون";
inline constexpr const char* kFieldName = "الاسم";
inline constexpr const char* kFieldArea = "المنطقة";
// Area and address split the location: the town here, the street and building in
// kFieldAddressHint. Console rows show the area and not the address.
inline constexpr const char* kFieldAreaHint = "المدينة و/أو البلدة";
inline constexpr const char* kFieldAddress = "العنوان";
inline constexpr const char* kFieldAddressHint = "العنوان داخل البلدة: اسم الشارع ورقم البناية";
inline constexpr const char* kFieldPhone = "الهاتف";
inline constexpr const char* kFieldContact = "جهة الاتصال";
inline constexpr const char* kDeleteCustomer = "حذف الزبون";
inline constexpr const char* kSave = "حفظ";
inline constexpr const char* kDeleteCustomerTitle = "حذف الزبون؟";
// The name goes between this and kDeleteCustomerEnd: "سيتم حذف سوق نهائيًا".
inline constexpr const char* kDeleteCustomerPrefix = "سيتم حذف ";
inline constexpr const char* kDeleteCustomerEnd = " نهائيًا";
inline constexpr const char* kDelete = "حذف";

}  // namespace dz::ui::customers_texts
