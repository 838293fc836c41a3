import QtQuick
import Dz.Kit

// Stands where the customers family's customer picker goes, with the interface the shell presents it
// through: the AppContext, its flag, and a request to clear the flag.
PlaceholderOverlay {
    objectName: "clientPickerModal"
    property QtObject context
    // A customer was chosen (the shell closes the cart drawer), a new one is wanted, or the
    // customer management screen.
    signal customerSelected()
    signal createNewRequested()
    signal manageRequested()

    title: "اختر زبون"
    drawer: false
}
