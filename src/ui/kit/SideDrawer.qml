import QtQuick
import Dz.Kit

// A panel that slides in from a side of the screen over a dimmed screen (the cart and the
// transfer list on narrow screens). Lay it over the screen (anchors.fill) after the screen's
// other items.
//
//   open: bool              the owner's flag; the drawer never writes it
//   edge: int               SideDrawer.Trailing (default: the left in a right-to-left screen)
//                           or SideDrawer.Leading (the right in a right-to-left screen)
//   drawerWidth: real       the panel's width (default 364), at most the screen's
//   content: Component      (default) the panel's content, filling it; created on each
//                           opening and destroyed once the panel has left
//   contentItem: Item       (read only) the content while it exists, else null
//   signal dismissRequested()  a tap on the dimmed screen: the owner sets its flag to false
Item {
    id: root
    enum Edge { Leading, Trailing }

    property bool open: false
    property int edge: SideDrawer.Trailing
    property real drawerWidth: 364
    default property Component content
    readonly property Item contentItem: loader.item
    signal dismissRequested()

    enabled: open
    visible: presence.present

    Presence {
        id: presence
        open: root.open
        duration: 220
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        opacity: presence.progress
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismissRequested()
        }
    }

    // Anchored to its edge (anchors mirror with the layout); the margin slides it out.
    Rectangle {
        id: panel
        objectName: "sideDrawer"
        readonly property bool trailing: root.edge === SideDrawer.Trailing
        readonly property real hidden: -width * (1 - presence.progress)
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: trailing ? parent.right : undefined
        anchors.left: trailing ? undefined : parent.left
        anchors.rightMargin: trailing ? hidden : 0
        anchors.leftMargin: trailing ? 0 : hidden
        width: Math.min(root.drawerWidth, root.width)
        color: Theme.surface

        MouseArea {
            anchors.fill: parent
        }
        Loader {
            id: loader
            anchors.fill: parent
            active: presence.present
            sourceComponent: root.content
        }
        // A hairline on the side that faces the screen.
        Rectangle {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: panel.trailing ? parent.left : undefined
            anchors.right: panel.trailing ? undefined : parent.right
            width: 1
            color: Theme.lineSoft
        }
    }
}
