#pragma once
// Rows of orders and payments as the store reads them, before the application turns them into
// domain orders and payments. Plain values without an equality of their own; safe to copy and
// move between threads.
//
// `fromCursor` reads one result row by column name. The id column is required: a NULL or
// missing id throws the cursor's error, which fails the whole query. Other columns may be NULL
// and then give the default documented on their field. Amounts and quantities are read through
// amount_columns.h: a value that is none gives no figure (its field is absent) and marks the row
// unreadable.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/db/sql_cursor.h"

namespace dz::store {

// One row of an order joined with at most one of its items. An order without items gives one
// row whose item fields are absent.
struct OrderLineRow {
  std::string orderId;     // order_id (required)
  std::string customerId;  // customer_id
  std::string date;        // order_date
  std::string status;      // status: NULL gives "confirmed"
  bool paid = false;       // paid: true when the integer is not 0; NULL gives false
  std::optional<std::int64_t> number;  // absent until the server numbers the order
  std::string createdBy;               // created_by
  std::string createdAt;               // created_at
  std::optional<double> discount;  // discount: NULL gives 0; absent when it cannot be read
  std::optional<std::string> supersedesOrderId;  // supersedes_order_id
  std::string fulfillmentMode;                   // fulfillment_mode: NULL gives "van"
  std::optional<std::string> deliveryDate;       // delivery_date
  std::optional<std::string> loadedLocationId;   // loaded_location_id
  std::string note;                              // order_note
  std::optional<std::string> productId;          // product_id
  std::optional<std::int64_t> qty;               // qty: absent when NULL or unreadable
  std::optional<double> unitPrice;               // unit_price: absent when NULL or unreadable
  std::string itemNote;                          // item_note
  // qty or unit_price holds no count or amount (amount_columns.h), or the item's
  // qty × unit_price is past what a sum of money holds: the line has no figure.
  bool itemUnreadable = false;
  // The item is unreadable or the discount holds no amount of money.
  bool unreadable = false;

  static OrderLineRow fromCursor(const engine::SqlCursor& cursor);
};

// One payment.
struct PaymentSyncRow {
  std::string id;          // id (required)
  std::string customerId;  // customer_id
  std::string date;        // payment_date
  std::optional<double> amount;  // amount: NULL gives 0; absent when it cannot be read
  std::string method;
  std::string note;
  std::optional<std::int64_t> number;   // absent until the server numbers the payment
  std::optional<std::string> orderId;   // order_id: absent when not tied to an order
  bool unreadable = false;              // amount holds no amount of money; it is then absent

  static PaymentSyncRow fromCursor(const engine::SqlCursor& cursor);
};

}  // namespace dz::store
