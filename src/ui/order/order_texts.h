#pragma once
// Every text the order-taking screens show or speak, byte for byte: the workspace, the cart
// pane (header, lines, footer), the price sheet and the two stock-source sheets. The app
// state's own toasts are in state/order_texts.h.
namespace dz::ui::order_texts {

// Workspace
inline constexpr const char* kCartToggleIcon = "cart";
inline constexpr const char* kCartA11yPrefix = "السلة";

// Cart pane header
inline constexpr const char* kCurrentOrder = "الطلب الحالي";
inline constexpr const char* kPiecesSuffix = " قطعة";
inline constexpr const char* kClearCart = "تفريغ السلة";
inline constexpr const char* kCloseCart = "إغلاق السلة";
inline constexpr const char* kClearTitle = "تفريغ السلة؟";
inline constexpr const char* kClearMessagePrefix = "سيتم حذف كل الأصناف من طلب ";
inline constexpr const char* kClearMessageSuffix = " الحالي.";
inline constexpr const char* kCancel = "إلغاء";

// Banner, cart source, lines, empty state
inline constexpr const char* kOverduePrefix = "رصيد متأخر على هذا الزبون: ";
// The banner in place of a balance made of a corrupt stored amount.
inline constexpr const char* kBalanceRefused = "تعذّر قراءة رصيد هذا الزبون";
inline constexpr const char* kSourceFrom = "صرف كل الأصناف من";
inline constexpr const char* kChooseLocation = "اختر موقعًا";
inline constexpr const char* kShort = "نقص";
inline constexpr const char* kEditPricePrefix = "تعديل سعر ";
inline constexpr const char* kAddLineNote = "إضافة ملاحظة على الصنف";
inline constexpr const char* kEditLineNote = "تعديل ملاحظة الصنف";
inline constexpr const char* kChangeSource = "تغيير المصدر";
inline constexpr const char* kFromPrefix = "📦 من: ";
inline constexpr const char* kNotInCatalog = "صنف غير متوفر بالكتالوج";
// In place of a price, a line's amount or a total that is no amount: a catalogue price the
// store could not read, or an amount past what a sum of money holds.
inline constexpr const char* kNoFigure = "—";
// Under the price sheet's field, for a price whose line would hold more than a sum of money.
inline constexpr const char* kAmountTooLarge = "المبلغ أكبر من الحد المسموح";
inline constexpr const char* kLineNotePlaceholder = "ملاحظة على السطر";
inline constexpr const char* kEmptyTitle = "السلة فارغة";
inline constexpr const char* kEmptyMessagePrefix =
    "أضف أصنافًا من القائمة أو امسح الباركود لبدء طلب جديد لـ ";
inline constexpr const char* kEmptyMessageSuffix = ".";

// Footer
inline constexpr const char* kSubtotal = "المجموع الفرعي";
inline constexpr const char* kItemDiscount = "خصم الأصناف";
inline constexpr const char* kTotal = "الإجمالي";
inline constexpr const char* kDiscount = "الخصم";
inline constexpr const char* kEditDiscount = "تعديل الخصم";
inline constexpr const char* kAddDiscount = "إضافة خصم";
inline constexpr const char* kConfirmDiscount = "تأكيد الخصم";
inline constexpr const char* kCancelDiscount = "إلغاء الخصم";
inline constexpr const char* kOrderDate = "تاريخ الطلب";
inline constexpr const char* kVan = "من السيارة";
inline constexpr const char* kDelivery = "توصيل";
inline constexpr const char* kOrderNoteHeading = "ملاحظة على الطلب";
inline constexpr const char* kOrderNotePlaceholder = "مثال: التسليم من الباب الخلفي";
inline constexpr const char* kConfirmOrder = "تأكيد الطلب";
inline constexpr const char* kTitleSeparator = " · ";
inline constexpr const char* kChooseCustomer = "اختر زبونًا لإتمام الطلب";
inline constexpr const char* kShortageTitle = "المخزون لا يكفي لبعض الأصناف";
inline constexpr const char* kShortageMessageNew =
    "سيتم إتمام الطلب وتسجيل العجز في المخزون. هل تريد المتابعة؟";
inline constexpr const char* kShortageMessageEdit =
    "سيتم حفظ التعديل وتسجيل العجز في المخزون. هل تريد المتابعة؟";
inline constexpr const char* kConfirmSale = "تأكيد البيع";
inline constexpr const char* kSaveDraft = "حفظ كمسودة";
inline constexpr const char* kSaveDraftHint =
    "يحفظ الطلب كمسودة دون خصم المخزون ودون احتسابه في الرصيد";

// Edit-order screen
inline constexpr const char* kEditOrderTitle = "تعديل الطلب";
inline constexpr const char* kSaveEdit = "حفظ التعديل";
inline constexpr const char* kCloseWithoutSaving = "إغلاق بدون حفظ";

// Price sheet
inline constexpr const char* kChangePrice = "تغيير السعر";
inline constexpr const char* kListPrice = "السعر الأصلي";
inline constexpr const char* kLastSalePrice = "آخر سعر بيع";
inline constexpr const char* kMinPrice = "الحد الأدنى للبيع";
inline constexpr const char* kNewPrice = "السعر الجديد";
inline constexpr const char* kSave = "حفظ";
inline constexpr const char* kBelowMinimumPrefix = "لا يمكن أن يقل السعر عن الحد الأدنى للبيع (";
inline constexpr const char* kBelowMinimumSuffix = ")";
inline constexpr const char* kRoundedPrefix = "سيُحفظ السعر كـ ";
inline constexpr const char* kResetPrice = "إعادة تعيين السعر الأصلي";

// Stock source sheets
inline constexpr const char* kCartSourceTitle = "مصدر المخزون";
inline constexpr const char* kLineSourceTitle = "مصدر الصنف";
inline constexpr const char* kClose = "إغلاق";
inline constexpr const char* kWarehouse = "مستودع";
inline constexpr const char* kBranchOrVan = "فرع / فان";
inline constexpr const char* kNotEnough = "لا يكفي";

}  // namespace dz::ui::order_texts
