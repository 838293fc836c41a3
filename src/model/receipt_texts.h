#pragma once
// Fixed texts printed on receipts, shared by the state that builds a placed order's receipt and
// the printing layer that draws any receipt.

namespace dz::model {

// The thanks a receipt ends with: the footer of every receipt made when an order is placed,
// and of a printed order's receipt when the tenant has no footer of its own.
inline constexpr const char* kDefaultReceiptFooter = "شكراً لتعاملكم معنا";

}  // namespace dz::model
