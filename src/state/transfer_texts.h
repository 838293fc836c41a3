#pragma once
// The texts the stock-transfer actions show the rep, byte for byte.

namespace dz::state {

// A transfer with no line of at least 1.
inline constexpr const char* kToastTransferListEmpty = "لا توجد أصناف في قائمة التحويل";
// A transfer without a source.
inline constexpr const char* kToastChooseSource = "اختر موقع المصدر";
// A transfer without a destination.
inline constexpr const char* kToastChooseDestination = "اختر الوجهة";
// A transfer or move-all onto its own source.
inline constexpr const char* kToastSourceEqualsDestination = "يجب أن يختلف موقع المصدر عن الوجهة";
// A move-all missing either location.
inline constexpr const char* kToastChooseSourceAndDestination = "اختر المصدر والوجهة";
// A transfer's write failed.
inline constexpr const char* kToastTransferFailed = "تعذّر حفظ عملية التحويل";
// A move-all's read or write failed.
inline constexpr const char* kToastMoveAllFailed = "تعذّر نقل المخزون";
// A move-all from a location without open lots.
inline constexpr const char* kToastNothingAtSource = "لا يوجد مخزون في المصدر";
// Orders taken off a van.
inline constexpr const char* kToastOrdersRemovedFromVan = "تمت إزالة الطلبات من السيارة";
// Taking orders off a van failed.
inline constexpr const char* kToastRemoveOrdersFailed = "تعذّر إزالة الطلبات";

}  // namespace dz::state
