import QtQuick
import Dz.Customers as Customers

// The customers family's payment modal, presented by the shell for the active customer: the
// AppContext, its flag, the customer's name and ledger balance in, and a request to clear the
// flag out.
Customers.PaymentModal {
    objectName: "paymentModal"
    property bool open: false
    // The active customer's id; the modal records under the app state's active tab.
    property string shopId

    isPresented: open
}
