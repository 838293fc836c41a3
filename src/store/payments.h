#pragma once
// Payments collected from customers (the synced table `commerce_payments`): the query the
// payment list reads and the three writes, as bodies of the caller's write transaction. The
// store never writes `number`: a payment recorded here reads without one until the server's row
// replaces it. Each write throws the engine's error, which ends the caller's transaction. Same
// thread rules as the transaction.
#include <optional>
#include <string>

#include "engine/db/transaction.h"

namespace dz::store {

// Every payment, newest payment date first and, within a date, by id descending (for ids made
// on the device, the most recently recorded first). No parameters; rows map to PaymentSyncRow.
extern const char* const kPaymentsSql;

// A payment as the rep records it.
struct NewPayment {
  std::string id;  // a UUIDv7 made when the rep saves the payment
  std::string customerId;
  std::string paymentDate;  // day text
  double amount = 0;
  std::string method;
  std::string note;
  std::string createdBy;
  std::optional<std::string> orderId;  // absent when the payment is not tied to an order
};

// The fields an edit may change; the customer and created-by stay as recorded.
struct PaymentEdit {
  std::string id;
  double amount = 0;
  std::string method;
  std::string note;
  std::string paymentDate;
  std::optional<std::string> orderId;  // absent unties the payment from its order
};

// Inserts `payment`; an absent order id is stored as NULL.
void insertPayment(engine::Transaction& transaction, const NewPayment& payment);

// Rewrites amount, method, note, payment date and order id of payment `edit.id`. An unknown id
// changes nothing.
void updatePayment(engine::Transaction& transaction, const PaymentEdit& edit);

// Deletes payment `paymentId`. An unknown id changes nothing.
void deletePayment(engine::Transaction& transaction, const std::string& paymentId);

}  // namespace dz::store
