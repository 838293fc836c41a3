import QtQuick
import Dz.Kit

// Stands where the order family's order-confirmed modal goes; the real one clears the
// app state's confirmed receipt when it closes, with the interface the shell presents it
// through: the AppContext, its flag, and a request to clear the flag.
PlaceholderOverlay {
    objectName: "orderConfirmedModal"
    property QtObject context

    title: "تم تأكيد الطلب"
    drawer: false
}
