#pragma once
// Every text the screens after an order show or speak, byte for byte: the order-confirmed card,
// the receipt share button and its popup, and the edit-order screen.
namespace dz::ui::receipt_texts {

// Share button and popup
inline constexpr const char* kExporting = "جارٍ التصدير";
inline constexpr const char* kExportFailed = "تعذّر تصدير الإيصال";
inline constexpr const char* kOpenPdf = "فتح الملف";
inline constexpr const char* kSaveCopy = "حفظ نسخة";

// Order-confirmed card
inline constexpr const char* kConfirmedTitle = "تم تأكيد الطلب";
inline constexpr const char* kSavedPrefix = "تم حفظ الطلب لـ ";
inline constexpr const char* kSavedSuffix =
    " محليًا. يمكنك طباعة الإيصال الآن أو لاحقًا من الطلبات السابقة.";
inline constexpr const char* kPiecesSuffix = " قطعة";
inline constexpr const char* kNoPrinter =
    "لا توجد طابعة متصلة — اربط طابعة من الإعدادات ← الطابعة لطباعة الإيصال.";
inline constexpr const char* kPrintReceipt = "طباعة الإيصال";
inline constexpr const char* kPrintingHint = "جارٍ الطباعة";
inline constexpr const char* kPrintHint = "طباعة إيصال الطلب المؤكد على الطابعة المتصلة";
inline constexpr const char* kPrintFailed = "تعذّرت الطباعة";
inline constexpr const char* kExportThermal = "تصدير PDF / مشاركة";
inline constexpr const char* kExportThermalA11y = "تصدير الإيصال كملف PDF ومشاركته";
inline constexpr const char* kExportA4 = "مشاركة / طباعة A4";
inline constexpr const char* kExportA4A11y = "تصدير الفاتورة بحجم A4 ومشاركتها أو طباعتها";
inline constexpr const char* kDelivered = "تم التوصيل";
inline constexpr const char* kDeliveredHint = "يسجّل توصيل الطلب ويخصم المخزون إن كان وضع التوصيل";
inline constexpr const char* kDeliverDate = "تاريخ التوصيل";
inline constexpr const char* kConfirmDelivery = "تأكيد التوصيل";
inline constexpr const char* kRecordPayment = "تسجيل دفعة";
inline constexpr const char* kDone = "تم";

}  // namespace dz::ui::receipt_texts
