#pragma once
// The settings screens' fixed texts, each written once: the console, general settings, the
// receipt logo, categories, locations and the printer page.
namespace dz::ui::settings_texts {

// Console.
inline constexpr const char* kSettingsTitle = "الإعدادات";
inline constexpr const char* kClose = "إغلاق";
inline constexpr const char* kMenu = "القائمة";
inline constexpr const char* kBack = "رجوع";
inline constexpr const char* kSectionGeneral = "عام";
inline constexpr const char* kSectionPrinters = "الطابعة";
inline constexpr const char* kSectionCategories = "التصنيفات";
inline constexpr const char* kSectionStores = "المتاجر";

// General settings.
inline constexpr const char* kPlatformCardLabel = "فتح إعدادات المتجر على المنصّة";
inline constexpr const char* kPlatformCardTitle = "إعدادات المتجر على المنصّة";
inline constexpr const char* kPlatformCardDescription =
    "الاسم، الشعار، العملة، المنطقة الزمنية، بيانات التواصل — تُدار من المنصّة وتُزامَن للتطبيق.";
inline constexpr const char* kStoreNameTitle = "اسم المتجر";
inline constexpr const char* kStoreNameHint = "يُستخدم على الإيصال عند تفعيل طباعة اسم المتجر";
inline constexpr const char* kStoreNameSyncedNote =
    "يُدار اسم المتجر من إعدادات المنصّة ويُزامَن تلقائياً.";
inline constexpr const char* kShowReceiptNameLabel = "طباعة اسم المتجر على الإيصال";
inline constexpr const char* kHideNameNote =
    "يمكنك إخفاء الاسم من الإيصال مع الاحتفاظ به داخل التطبيق.";
inline constexpr const char* kSwitchOn = "مفعّل";
inline constexpr const char* kSwitchOff = "معطّل";
inline constexpr const char* kRegionTitle = "المنطقة والعملة";
inline constexpr const char* kEmptyName = "—";
inline constexpr const char* kSummarySeparator = " · ";

// Receipt logo.
inline constexpr const char* kLogoTitle = "شعار الإيصال";
inline constexpr const char* kShowReceiptLogoLabel = "طباعة الشعار على الإيصال";
inline constexpr const char* kSyncedLogoLabel = "شعار الإيصال المُزامَن";
inline constexpr const char* kSyncedLogoNote = "يُدار الشعار من إعدادات المنصّة ويُزامَن تلقائياً.";
inline constexpr const char* kLogoAttached = "تم إرفاق الشعار";
inline constexpr const char* kLogoAttachedNote =
    "يُطبع أعلى الإيصال بالأبيض والأسود عند تفعيل طباعة الشعار.";
inline constexpr const char* kReplace = "استبدال";
inline constexpr const char* kReplaceLabel = "استبدال شعار الإيصال";
inline constexpr const char* kRemove = "إزالة";
inline constexpr const char* kRemoveLabel = "إزالة شعار الإيصال";
inline constexpr const char* kUploadTitle = "رفع شعار المتجر";
inline constexpr const char* kUploadHint =
    "صورة عالية التباين تُستخدم على الإيصال عند تفعيل طباعة الشعار";
inline constexpr const char* kLogoLoadFailed = "تعذّر تحميل الصورة";

// Categories.
inline constexpr const char* kCategoriesErrorTitle = "تعذّر تحميل التصنيفات";
inline constexpr const char* kCategoriesErrorSubtitle = "حدث خطأ في قراءة البيانات المحلية";
inline constexpr const char* kCategoriesEmptyTitle = "لا توجد تصنيفات بعد";
inline constexpr const char* kCategoriesEmptySubtitle = "أضف تصنيفات لتنظيم المنتجات في شاشة الطلب";
inline constexpr const char* kRetry = "إعادة المحاولة";
inline constexpr const char* kAddCategory = "إضافة تصنيف";
inline constexpr const char* kEditHint = "اضغط للتعديل";
inline constexpr const char* kNewCategoryTitle = "تصنيف جديد";
inline constexpr const char* kEditCategoryTitle = "تعديل التصنيف";
inline constexpr const char* kCategorySection = "التصنيف";
inline constexpr const char* kNamePlaceholder = "الاسم";
inline constexpr const char* kColorSection = "اللون";
inline constexpr const char* kDeleteCategory = "حذف التصنيف";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kSave = "حفظ";
inline constexpr const char* kDeleteQuestion = "حذف التصنيف؟";
inline constexpr const char* kDeleteMessage = "لا يمكن حذف تصنيف مرتبط بمنتجات";
inline constexpr const char* kDelete = "حذف";
inline constexpr const char* kSwatchLabelPrefix = "لون ";

// Locations.
inline constexpr const char* kNoLocationsTitle = "لا توجد مواقع";
inline constexpr const char* kNoLocationsSubtitle = "ستظهر المواقع هنا بعد المزامنة.";
inline constexpr const char* kLocationsNote = "إدارة المواقع غير متاحة بعد — تُزامَن من الخادم.";
inline constexpr const char* kWarehouse = "مستودع";
inline constexpr const char* kStoreOrVan = "فرع / فان";
inline constexpr const char* kActive = "نشط";
inline constexpr const char* kInactive = "غير نشط";
inline constexpr const char* kAccessibleJoin = "، ";

// Printer page.
inline constexpr const char* kStatusUnknown = "…";
inline constexpr const char* kStatusPoweredOff = "البلوتوث متوقف";
inline constexpr const char* kStatusUnauthorized = "صلاحية البلوتوث مرفوضة";
inline constexpr const char* kStatusUnsupported = "غير مدعوم";
inline constexpr const char* kStatusDisconnected = "غير متصلة";
inline constexpr const char* kStatusScanning = "جارٍ البحث…";
inline constexpr const char* kStatusConnecting = "جارٍ الاتصال…";
inline constexpr const char* kStatusReady = "متصلة";
inline constexpr const char* kStatusPrinting = "جارٍ الطباعة…";
inline constexpr const char* kHintUnknown = "جارٍ تهيئة البلوتوث…";
inline constexpr const char* kHintPoweredOff = "شغّل البلوتوث من مركز التحكم لاستخدام الطابعة.";
inline constexpr const char* kHintUnauthorized = "اسمح للتطبيق باستخدام البلوتوث من إعدادات النظام.";
inline constexpr const char* kHintUnsupported = "هذا الجهاز لا يدعم البلوتوث منخفض الطاقة (BLE).";
inline constexpr const char* kDefaultPrinterName = "الطابعة الحرارية";
inline constexpr const char* kSearchPrinter = "بحث عن طابعة";
inline constexpr const char* kStopSearch = "إيقاف البحث";
inline constexpr const char* kSearchingNearby = "جارٍ البحث عن الأجهزة القريبة…";
inline constexpr const char* kPressSearch = "اضغط بحث للعثور على الطابعة.";
inline constexpr const char* kPrintTestPage = "طباعة صفحة تجريبية";
inline constexpr const char* kPrintingHint = "جارٍ الطباعة";
inline constexpr const char* kTestPageHint = "طباعة صفحة اختبار للتأكد من اتصال الطابعة";
inline constexpr const char* kUnpair = "إلغاء الاقتران";

}  // namespace dz::ui::settings_texts
