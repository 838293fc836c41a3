import QtQuick
import Dz.Kit

// The cart as a full-screen page over the screen that contains it, while `open` is true. It
// enters from and leaves to the bottom edge in 0.22 s, easing out. The content is created on
// each opening and destroyed once the page has left, so the cart pane starts with fresh view
// states every time. Closed, it draws nothing and lets touches through.
//
//   open: bool              the owner's flag; the page never writes it
//   content: Component      (default) the page's content
Item {
    id: page
    property bool open: false
    default property Component content
    readonly property Item contentItem: loader.item
    property real progress: open ? 1 : 0

    enabled: open
    visible: open || progress > 0
    clip: true

    Behavior on progress {
        NumberAnimation {
            duration: 220
            easing.type: Easing.OutCubic
        }
    }

    MouseArea {
        anchors.fill: parent
    }
    Rectangle {
        width: page.width
        height: page.height
        y: (1 - page.progress) * page.height
        color: Theme.surface
        Accessible.role: Accessible.Dialog

        Loader {
            id: loader
            anchors.fill: parent
            active: page.visible
            sourceComponent: page.content
        }
    }
}
