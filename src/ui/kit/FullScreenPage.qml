import QtQuick
import Dz.Kit

// A page shown over the screen that contains it while `open` is true: its content fills the
// page on white, sliding in from and out to the bottom edge. Closed, it draws nothing and
// catches no touches.
Item {
    id: page
    property bool open: false
    default property Item content

    enabled: open
    visible: open || slide.running
    clip: true

    onContentChanged: {
        if (content) {
            content.parent = sheet;
            content.anchors.fill = sheet;
        }
    }

    // While open, touches never reach the screen below, even while the content slides in.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: sheet
        width: page.width
        height: page.height
        y: page.open ? 0 : page.height
        color: Theme.surface
        Accessible.role: Accessible.Dialog

        Behavior on y {
            NumberAnimation {
                id: slide
                duration: 250
                easing.type: Easing.OutCubic
            }
        }
    }
}
