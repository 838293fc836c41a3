import QtQuick
import Dz.Kit

// A thin progress bar in the accent bar colour: `value` from 0 to 1.
Rectangle {
    id: root
    property real value: 0
    implicitHeight: 4
    radius: 2
    color: Theme.lineSoft
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        width: parent.width * Math.max(0, Math.min(1, root.value))
        height: parent.height
        radius: parent.radius
        color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
    }
}
