import QtQuick
import Dz.Kit

// Stands where the van family's transfer-list drawer goes (compact width, moving stock), with the interface the shell presents it
// through: the AppContext, its flag, and a request to clear the flag.
PlaceholderOverlay {
    objectName: "loadListDrawer"
    property QtObject context

    title: "قائمة التحويل"
    drawer: true
}
