import QtQuick
import Dz.Kit

// Stands where another family's modal or drawer goes until it is built: while `open`, a dimmed
// screen and the placeholder on a centred card (a modal) or on a panel along the trailing edge
// (a drawer). A tap on the dimmed screen or on the close button asks the owner to clear its flag.
Item {
    id: root
    property bool open: false
    property bool drawer: false
    property string title
    signal dismissRequested()

    enabled: open
    visible: opacity > 0
    opacity: open ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: 180
            easing.type: Easing.OutCubic
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismissRequested()
        }
    }
    ScreenPlaceholder {
        objectName: root.objectName + "Card"
        title: root.title
        closable: true
        radius: root.drawer ? 0 : 15
        anchors.centerIn: root.drawer ? undefined : parent
        anchors.left: root.drawer ? parent.left : undefined
        anchors.top: root.drawer ? parent.top : undefined
        anchors.bottom: root.drawer ? parent.bottom : undefined
        width: root.drawer ? Math.min(364, parent.width) : Math.min(440, parent.width - 48)
        height: root.drawer ? parent.height : 280
        onCloseRequested: root.dismissRequested()
        MouseArea {
            anchors.fill: parent
            z: -1
        }
    }
}
