#pragma once
// Every text the catalogue screens show or speak: the grid's toolbar, chips and state blocks,
// the product card, the stepper and the stock-by-location sheet. UTF-8, exactly as shown.
namespace dz::ui::catalog_texts {

// Toolbar.
inline constexpr const char* kSearchPlaceholder = "ابحث بالاسم أو الباركود أو الصنف…";
inline constexpr const char* kScan = "مسح باركود";
inline constexpr const char* kSortLabel = "ترتيب الأصناف";
inline constexpr const char* kCartCountSeparator = "، ";
inline constexpr const char* kCartCountUnit = " قطعة";

// Chips and sections.
inline constexpr const char* kAllKey = "all";
inline constexpr const char* kAllChip = "الكل";
inline constexpr const char* kOtherKey = "_other";
inline constexpr const char* kOtherSection = "أخرى";

// State blocks.
inline constexpr const char* kNoMatchesTitle = "لا توجد أصناف مطابقة";
inline constexpr const char* kNoMatchesSubtitle = "جرّب كلمة بحث مختلفة أو امسح الباركود.";
inline constexpr const char* kLoadingText = "جاري تحميل الأصناف…";
inline constexpr const char* kLoadingSpoken = "جاري تحميل الأصناف";
inline constexpr const char* kEmptyCatalogTitle = "لا توجد أصناف في الكتالوج بعد";
inline constexpr const char* kEmptyCatalogSubtitle =
    "أضف أول منتج من قائمة التطبيق (زر تافرين في الأعلى).";
inline constexpr const char* kFailedTitle = "تعذّر تحميل الأصناف";
inline constexpr const char* kFailedSubtitle = "حدث خطأ في قراءة البيانات المحلية.";
inline constexpr const char* kRetry = "إعادة المحاولة";

// The editor.
inline constexpr const char* kProductNotSynced = "تعذّر فتح المنتج، انتظر اكتمال المزامنة";

// Product card.
inline constexpr const char* kAdd = "إضافة";
inline constexpr const char* kEditPrefix = "تعديل ";
inline constexpr const char* kOutOfStockEverywhere = "نفد المخزون في كل المواقع";
inline constexpr const char* kStockByLocationPrefix = "المخزون حسب الموقع، ";
inline constexpr const char* kStockEntrySeparator = "، ";
inline constexpr const char* kStockNameSeparator = ": ";
inline constexpr const char* kStockHint = "اضغط لعرض التفاصيل حسب الموقع";
inline constexpr const char* kPriceSeparator = " / ";

// Stepper.
inline constexpr const char* kQuantity = "الكمية";

// Stock-by-location sheet.
inline constexpr const char* kClose = "إغلاق";

}  // namespace dz::ui::catalog_texts
