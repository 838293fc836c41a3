import QtQuick
import Dz.Kit

// Stands where the order family's cart drawer goes (compact width, selling), with the interface the shell presents it
// through: the AppContext, its flag, and a request to clear the flag.
PlaceholderOverlay {
    objectName: "orderCartDrawer"
    property QtObject context
    // The active customer's id ("" when none).
    property string shopId
    // Its "choose customer" action: the shell opens the customer picker.
    signal selectCustomerRequested()

    title: "السلة"
    drawer: true
}
