#pragma once
// Every text the van stock screens show or speak: the stock transfer screen and its list, the
// direction bar, the load-from-orders picker, the move-all sheet and the van manifest. UTF-8,
// exactly as shown. The transfer actions' own toasts are in state/transfer_texts.h.
namespace dz::ui::van_texts {

// Catalogue cards of the transfer screen.
inline constexpr const char* kAtSource = "في المصدر:";
inline constexpr const char* kMoved = "نقل";
inline constexpr const char* kCreated = "جديد";
inline constexpr const char* kToggleIcon = "truck";

// The transfer list.
inline constexpr const char* kListTitle = "قائمة التحويل";
inline constexpr const char* kUnitsSuffix = " قطعة";
inline constexpr const char* kClose = "إغلاق";
inline constexpr const char* kFromOrders = "من الطلبات";
inline constexpr const char* kOnTheVan = "ما في السيارة";
inline constexpr const char* kMoveAll = "نقل الكل";
inline constexpr const char* kEmptyListTitle = "قائمة التحويل فارغة";
inline constexpr const char* kEmptyListText = "أضف أصنافًا من الكتالوج لتحويلها.";
inline constexpr const char* kConfirm = "تأكيد التحويل";
inline constexpr const char* kConfirming = "جارٍ التحويل…";
inline constexpr const char* kChooseDestinationHint = "اختر الوجهة لتفعيل التأكيد";

// The direction bar and its chips.
inline constexpr const char* kFromCaption = "من";
inline constexpr const char* kToCaption = "إلى";
inline constexpr const char* kChooseSource = "اختر المصدر";
inline constexpr const char* kChooseDestination = "اختر الوجهة";
inline constexpr const char* kWarehouseSuffix = " · مستودع";
inline constexpr const char* kSpokenSeparator = "، ";
inline constexpr const char* kChipHint = "اضغط لاختيار الموقع";
inline constexpr const char* kClearChoice = "مسح الاختيار";
inline constexpr const char* kSwap = "عكس المصدر والوجهة";

// The load-from-orders picker.
inline constexpr const char* kPickerTitle = "تحميل من الطلبات";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kAdd = "إضافة";
inline constexpr const char* kCustomerFallback = "زبون";
// In place of an order's total (and "—" in place of its units) when the store could not read
// its amounts or they are past what a sum of money holds.
inline constexpr const char* kAmountUnreadable = "تعذّر قراءة المبلغ";
inline constexpr const char* kNoFigure = "—";
inline constexpr const char* kItems = "أصناف";
inline constexpr const char* kDatePrefix = "· ";
inline constexpr const char* kNoOrdersTitle = "لا توجد طلبات للتحميل";
inline constexpr const char* kNoOrdersText = "الطلبات المؤجّلة غير المُوصّلة ستظهر هنا.";

// The move-all sheet.
inline constexpr const char* kMoveAllTitle = "نقل كل المخزون";
inline constexpr const char* kMoveAllNote = "سيُنقل كل المخزون المتوفر في المصدر إلى الوجهة.";
inline constexpr const char* kChooseLocation = "اختر الموقع";
inline constexpr const char* kMoving = "جارٍ النقل…";

// The van manifest.
inline constexpr const char* kManifestTitle = "ما في السيارة";
inline constexpr const char* kRemoveAll = "إزالة الكل";
inline constexpr const char* kChooseVan = "اختر السيارة";
inline constexpr const char* kOrdersSuffix = " طلب";
inline constexpr const char* kNoLoadedTitle = "لا توجد طلبات محمّلة";
inline constexpr const char* kNoLoadedText = "الطلبات المحمّلة على هذه السيارة ستظهر هنا.";
inline constexpr const char* kRemove = "إزالة";

}  // namespace dz::ui::van_texts
