/*
 * Keeps the payment list query and three writes of one statement each. The writes bind their
 * values as parameters and run on the caller's transaction, so they take effect together with
 * whatever else it holds.
 */
#include "store/payments.h"

namespace dz::store {

const char* const kPaymentsSql =
    "SELECT id, customer_id, payment_date, amount, method, note, number, order_id\n"
    "FROM commerce_payments ORDER BY payment_date DESC, id DESC";

void insertPayment(engine::Transaction& transaction, const NewPayment& payment) {
  transaction.execute(
      "INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method, note, "
      "created_by, order_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {payment.id, payment.customerId, payment.paymentDate, payment.amount, payment.method,
       payment.note, payment.createdBy, payment.orderId});
}

// Parameters bind by position: the id comes first in PaymentEdit but last here, after the five SET
// values.
void updatePayment(engine::Transaction& transaction, const PaymentEdit& edit) {
  transaction.execute(
      "UPDATE commerce_payments SET amount = ?, method = ?, note = ?, payment_date = ?, "
      "order_id = ? WHERE id = ?",
      {edit.amount, edit.method, edit.note, edit.paymentDate, edit.orderId, edit.id});
}

void deletePayment(engine::Transaction& transaction, const std::string& paymentId) {
  transaction.execute("DELETE FROM commerce_payments WHERE id = ?", {paymentId});
}

}  // namespace dz::store
