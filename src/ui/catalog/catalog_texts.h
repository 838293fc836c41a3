/*
 * Holds the wording of the catalogue screens as compile-time C strings, together with a few keys
 * and joining pieces. Whole texts stand alone, while prefixes, suffixes, separators and the count
 * unit are fragments that carry their own spaces and punctuation, so trimming one runs words
 * together. Being inline, the constants can be included from many translation units without
 * clashing definitions. The bytes are UTF-8 and have to be decoded as such, since a Latin-1
 * reading garbles the Arabic.
 */
#pragma once
// Every text the catalogue screens show or speak: the grid's toolbar, chips and state blocks,
// the product card, the stepper and the stock-by-location sheet. UTF-8, exactly as shown.
namespace dz::ui::catalog_texts {

// Toolbar.
inline constexpr const char* kSearchPlaceholder = "ابحث بالاسم أو الباركود أو الصنف…";
inline constexpr const char* kScan = "مسح باركود";
inline constexpr const char* kSortLabel = "ترتيب الأصناف";
// An Arabic comma and a space, the same characters as kStockEntrySeparator; changing one leaves
// the other as it was.
inline constexpr const char* kCartCountSeparator = "، ";
// The leading space parts the word from a number put before it, so 3 gives "3 قطعة". The word is
// fixed and does not inflect with the number.
inline constexpr const char* kCartCountUnit = " قطعة";

// Chips and sections.
inline constexpr const char* kAllKey = "all";
inline constexpr const char* kAllChip = "الكل";
// A key, not wording: a comparison needs these exact characters, so it must not be translated
// along with the label that follows.
inline constexpr const char* kOtherKey = "_other";
inline constexpr const char* kOtherSection = "أخرى";

// State blocks.
inline constexpr const char* kNoMatchesTitle = "لا توجد أصناف مطابقة";
inline constexpr const char* kNoMatchesSubtitle = "جرّب كلمة بحث مختلفة أو امسح الباركود.";
inline constexpr const char* kLoadingText = "جاري تحميل الأصناف…";
// The words of kLoadingText without the ellipsis; a new wording has to be made in both.
inline constexpr const char* kLoadingSpoken = "جاري تحميل الأصناف";
inline constexpr const char* kEmptyCatalogTitle = "لا توجد أصناف في الكتالوج بعد";
// Describes in words where a button is, so it goes stale when that button is renamed or moved.
inline constexpr const char* kEmptyCatalogSubtitle =
    "أضف أول منتج من قائمة التطبيق (زر تافرين في الأعلى).";
inline constexpr const char* kFailedTitle = "تعذّر تحميل الأصناف";
inline constexpr const char* kFailedSubtitle = "حدث خطأ في قراءة البيانات المحلية.";
inline constexpr const char* kRetry = "إعادة المحاولة";

// The editor.
inline constexpr const char* kProductNotSynced = "تعذّر فتح المنتج، انتظر اكتمال المزامنة";
inline constexpr const char* kNewProductTitle = "منتج جديد";
inline constexpr const char* kEditProductTitle = "تعديل المنتج";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kSave = "حفظ";
inline constexpr const char* kProductSection = "المنتج";
inline constexpr const char* kNameField = "الاسم";
inline constexpr const char* kBrandField = "العلامة التجارية";
inline constexpr const char* kCategoryField = "التصنيف";
inline constexpr const char* kNoCategory = "بدون";
inline constexpr const char* kNewCategory = "تصنيف جديد";
inline constexpr const char* kPackField = "التعبئة";
inline constexpr const char* kUnitField = "الوحدة";
inline constexpr const char* kBarcodeField = "الباركود";
inline constexpr const char* kScanBarcode = "مسح الباركود";
inline constexpr const char* kPricingSection = "التسعير";
inline constexpr const char* kPriceField = "السعر";
inline constexpr const char* kPricePlaceholder = "0.00";
inline constexpr const char* kDeleteProduct = "حذف المنتج";
inline constexpr const char* kDiscardTitle = "تجاهل التغييرات؟";
inline constexpr const char* kDiscard = "تجاهل";
inline constexpr const char* kKeepEditing = "متابعة التعديل";
inline constexpr const char* kDeleteTitle = "حذف المنتج؟";
// Opens the sentence that kDeleteMessageSuffix closes. This trailing space and the suffix's
// leading one set off what goes between: "Milk" gives "سيتم حذف Milk وسعره ومخزونه نهائيًا".
inline constexpr const char* kDeleteMessagePrefix = "سيتم حذف ";
inline constexpr const char* kDeleteMessageSuffix = " وسعره ومخزونه نهائيًا";
inline constexpr const char* kDelete = "حذف";
inline constexpr const char* kInvalidPrice = "أدخل سعرًا صحيحًا";

// The editor's photo.
inline constexpr const char* kPhotoTitle = "صورة المنتج";
inline constexpr const char* kTakePhoto = "التقاط صورة";
inline constexpr const char* kPickFromLibrary = "اختيار من الألبوم";
inline constexpr const char* kPickFromFiles = "اختيار من الملفات";
inline constexpr const char* kChangePhotoLabel = "تغيير صورة المنتج";
inline constexpr const char* kAddPhotoLabel = "إضافة صورة المنتج";
inline constexpr const char* kChangeBadge = "تغيير";
inline constexpr const char* kAddBadge = "إضافة";
inline constexpr const char* kUnreadableFile = "تعذّر قراءة الملف المختار";
inline constexpr const char* kPhotoEncodeFailed = "تعذّر حفظ الصورة، حاول التقاط صورة أخرى";

// The editor's stock and transfer.
inline constexpr const char* kStockByLocation = "المخزون حسب الموقع";
inline constexpr const char* kTransferStock = "تحويل المخزون";
inline constexpr const char* kCompleteBeforeTransfer = "أكمل بيانات المنتج قبل التحويل";

// Product card.
inline constexpr const char* kAdd = "إضافة";
// Ends in a space, so a name can follow directly.
inline constexpr const char* kEditPrefix = "تعديل ";
inline constexpr const char* kOutOfStockEverywhere = "نفد المخزون في كل المواقع";
// Repeats the words of kStockByLocation and adds a comma and a space, so a list can follow. Joined
// with the two separators below, A with 3 and B with 0 read "A: 3، B: 0".
inline constexpr const char* kStockByLocationPrefix = "المخزون حسب الموقع، ";
inline constexpr const char* kStockEntrySeparator = "، ";
inline constexpr const char* kStockNameSeparator = ": ";
inline constexpr const char* kStockHint = "اضغط لعرض التفاصيل حسب الموقع";
// Has a space on both sides, so the parts it joins need none of their own.
inline constexpr const char* kPriceSeparator = " / ";
// In place of a price the store could not read: no figure, and no currency beside it.
inline constexpr const char* kNoFigure = "—";

// Stepper.
inline constexpr const char* kQuantity = "الكمية";

// Stock-by-location sheet.
inline constexpr const char* kClose = "إغلاق";

}  // namespace dz::ui::catalog_texts
