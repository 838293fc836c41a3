import QtQuick
import Dz.Kit

// The small turning ring a share button's label shows in place of its icon while the receipt
// is exported and offered (ShareReceiptButton.busy), so that it never covers the label's text.
Rectangle {
    id: mark
    property color ink: Theme.ink3
    property real size: 16

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: "transparent"
    border.width: 2
    border.color: mark.ink
    RotationAnimator on rotation {
        running: mark.visible
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
    }
    Rectangle {
        // The dot runs over the ring.
        property bool overlaysByDesign: true
        width: 6
        height: 6
        radius: 3
        color: mark.ink
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
