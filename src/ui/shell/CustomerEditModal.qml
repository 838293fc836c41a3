import QtQuick
import Dz.Kit

// Stands where the CustomerEditModal screen goes until its own family builds it, with the interface the
// shell presents it through: the AppContext, and a request to close (the shell clears its flag).
ScreenPlaceholder {
    objectName: "customerEditModal"
    property QtObject context
    // A customer was created and opened: the shell closes the cart drawer.
    signal created()

    title: "زبون جديد"
    closable: true
}
