#pragma once
// Every text the camera screens show or speak: the capture sheet, the photo camera, the
// unavailable panel, the scanner screen and its card, the not-found sheet. UTF-8, exactly as shown.
namespace dz::ui::scanning_texts {

// Capture sheet and scanner.
inline constexpr const char* kCaptureTitle = "مسح الباركود";
inline constexpr const char* kAimHint = "وجّه الكاميرا نحو الباركود…";
inline constexpr const char* kScannerTitlePrefix = "مسح باركود · ";
inline constexpr const char* kNewOrder = "طلب جديد";

// Photo camera.
inline constexpr const char* kTakePhoto = "التقاط صورة";
inline constexpr const char* kPhotoFailed = "تعذّر حفظ الصورة، حاول التقاط صورة أخرى";

// Unavailable panel.
inline constexpr const char* kDeniedTitle = "لا يمكن الوصول إلى الكاميرا";
inline constexpr const char* kUnsupportedTitle = "الكاميرا غير متاحة";
inline constexpr const char* kDeniedExplanation =
    "اسمح بالوصول إلى الكاميرا من إعدادات النظام لمسح الباركود.";
inline constexpr const char* kUnsupportedExplanation =
    "هذا الجهاز لا يدعم مسح الباركود بالكاميرا. أدخل الرمز يدويًا.";
inline constexpr const char* kOpenSettings = "فتح الإعدادات";
inline constexpr const char* kManualPlaceholder = "أدخل الباركود يدويًا…";
inline constexpr const char* kManualLabel = "أدخل الباركود يدويًا";
inline constexpr const char* kManualHint = "رمز الباركود المطبوع على المنتج";
inline constexpr const char* kConfirmBarcode = "تأكيد الباركود";

// Confirmation card.
inline constexpr const char* kBrandSeparator = " · ";
// In place of a found product's price that the store could not read.
inline constexpr const char* kNoFigure = "—";
inline constexpr const char* kAddedToTransfer = "أُضيف إلى قائمة التحويل";
inline constexpr const char* kAddedToOrder = "أُضيف إلى الطلب";

// Not-found sheet.
inline constexpr const char* kNotFoundTitle = "إضافة منتج للطلب";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kSaveAndAdd = "حفظ وإضافة";
inline constexpr const char* kNotFoundHeading = "لم يُعثر على هذا الباركود";
inline constexpr const char* kNewProductSection = "المنتج الجديد";
inline constexpr const char* kName = "الاسم";
inline constexpr const char* kBrand = "العلامة التجارية";
inline constexpr const char* kCategory = "التصنيف";
inline constexpr const char* kPack = "التعبئة";
inline constexpr const char* kUnit = "الوحدة";
inline constexpr const char* kNoCategory = "بدون";
inline constexpr const char* kPricingSection = "التسعير";
inline constexpr const char* kPrice = "السعر";
inline constexpr const char* kPricePlaceholder = "0.00";

}  // namespace dz::ui::scanning_texts
