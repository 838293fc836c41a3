import QtQuick
import Dz.Kit
import Dz.Van

// The transfer list as a full-screen page on compact widths. Its close button, Escape and a
// successful transfer ask the shell to clear its flag; the page slides away.
//
//   context: the AppContext
//   open: bool                  the shell's list flag
//   signal dismissRequested()
Item {
    id: drawer
    objectName: "loadListDrawer"
    required property QtObject context
    property bool open: false
    signal dismissRequested()


    FullScreenPage {
        anchors.fill: parent
        open: drawer.open
        cancels: true
        onDismissRequested: drawer.dismissRequested()
        LoadListPane {
            context: drawer.context
            sheetLayer: drawer
            closable: true
            onCloseRequested: drawer.dismissRequested()
            onConfirmed: drawer.dismissRequested()
        }
    }
}
