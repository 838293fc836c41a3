#pragma once
// The texts the order actions show the rep, byte for byte.

namespace dz::state {

// Placing without a customer.
inline constexpr const char* kToastChooseCustomerFirst = "اختر زبونًا أولًا";
// A cart line whose product left the catalogue.
inline constexpr const char* kToastProductsMissing = "بعض الأصناف غير متوفرة في الكتالوج";
// A line priced below its minimum (or at no finite price).
inline constexpr const char* kToastBelowMinimumPrice = "سعر أحد الأصناف أقل من الحد الأدنى للبيع";
// An amount the app cannot hold: a payment, a price, a discount, a line or a total past what a
// sum of money holds (model::isMoneyAmount), typed or placed; nothing is written.
inline constexpr const char* kToastAmountTooLarge = "المبلغ أكبر من الحد المسموح";
// Placing a line whose catalogue price the store read as unreadable.
inline constexpr const char* kToastPriceUnreadable = "تعذّر قراءة سعر أحد الأصناف";
// In place of a figure the store read as unreadable, and the refusal to print or share it.
inline constexpr const char* kAmountUnreadable = "تعذّر قراءة المبلغ";
// A line with no stock location to take from.
inline constexpr const char* kToastChooseStockSource = "حدّد موقع المصدر للمخزون";
// A confirmed order written.
inline constexpr const char* kToastOrderSaved = "تم حفظ الطلب محليًا";
// A draft written.
inline constexpr const char* kToastDraftSaved = "تم حفظ المسودة محليًا";
// A confirmed order's write failed.
inline constexpr const char* kToastOrderSaveFailed = "تعذّر حفظ الطلب";
// A draft's write failed.
inline constexpr const char* kToastDraftSaveFailed = "تعذّر حفظ المسودة";
// A draft confirmed.
inline constexpr const char* kToastOrderConfirmed = "تم تأكيد الطلب";
// A confirmation failed.
inline constexpr const char* kToastConfirmFailed = "تعذّر تأكيد الطلب";
// A delivery recorded.
inline constexpr const char* kToastDeliveryRecorded = "تم تسجيل التوصيل";
// A delivery failed or its order could not be loaded.
inline constexpr const char* kToastDeliveryFailed = "تعذّر تسجيل التوصيل";
// An order cancelled.
inline constexpr const char* kToastOrderCancelled = "تم إلغاء الطلب";
// A cancellation failed.
inline constexpr const char* kToastCancelFailed = "تعذّر إلغاء الطلب";
// An edit written.
inline constexpr const char* kToastOrderEdited = "تم تعديل الطلب";
// An edit failed.
inline constexpr const char* kToastEditFailed = "تعذّر تعديل الطلب";

}  // namespace dz::state
