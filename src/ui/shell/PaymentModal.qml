import QtQuick
import Dz.Kit

// Stands where the customers family's payment modal goes, with the interface the shell presents it
// through: the AppContext, its flag, and a request to clear the flag.
PlaceholderOverlay {
    objectName: "paymentModal"
    property QtObject context
    // The active customer's id and the balance of its ledger.
    property string shopId
    property real balance: 0

    title: "تسجيل دفعة"
    drawer: false
}
