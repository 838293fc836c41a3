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
inline constexpr const char* kSummarySeparator = " · ";
inline constexpr const char* kLastOrderPrefix = "آخر طلب ";
inline constexpr const char* kAgoPrefix = "منذ ";
inline constexpr const char* kNoMatchTitle = "لا يوجد زبون مطابق";
inline constexpr const char* kNoMatchSubtitle = "جرّب اسمًا أو منطقة مختلفة.";
inline constexpr const char* kLoadingCustomers = "جاري تحميل الزبائن…";
inline constexpr const char* kLoadingCustomersLabel = "جاري تحميل الزبائن";
inline constexpr const char* kNoCustomersTitle = "لا يوجد زبائن بعد";
inline constexpr const char* kNoCustomersCreateHint = "اضغط «زبون جديد» أعلاه لإضافة أول زبون.";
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
inline constexpr const char* kDueInfix = " · مستحق ";
inline constexpr const char* kAmountLabel = "المبلغ المستلم";
inline constexpr const char* kAmountPlaceholder = "0";
inline constexpr const char* kMethodLabel = "طريقة الدفع";
inline constexpr const char* kNoteLabel = "ملاحظة (اختياري)";
inline constexpr const char* kNotePlaceholder = "رقم الإيصال أو ملاحظة…";
inline constexpr const char* kSaveEditPrefix = "حفظ التعديل · ";
inline constexpr const char* kConfirmPrefix = "تأكيد الدفعة · ";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kChipFull = "كامل المبلغ";
inline constexpr const char* kChipHalf = "النصف";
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
inline constexpr const char* kNoDebtLabel = "لا مديونية على الزبون";
inline constexpr const char* kOwesLabelPrefix = "مستحقّة على الزبون ";
inline constexpr const char* kTabOverview = "نظرة عامة";
inline constexpr const char* kTabActivity = "المعاملات";
inline constexpr const char* kCountryCodeTitle = "اختر رمز الدولة للرقم";
inline constexpr const char* kPalestineCode = "فلسطين \u200F+970";
inline constexpr const char* kIsraelCode = "\u200F+972";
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
inline constexpr const char* kAgeingCurrent = "حالي · ٠–٣٠ يوم";
inline constexpr const char* kAgeing31 = "٣١–٦٠ يوم";
inline constexpr const char* kAgeing61 = "٦١–٩٠ يوم";
inline constexpr const char* kAgeing90 = "أكثر من ٩٠ يوم";

}  // namespace dz::ui::customers_texts
