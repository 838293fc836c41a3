import QtQuick
import Dz.Kit

// Stand-in for the login family's brand mark until it lands: an accent tile of `size`.
Rectangle {
    property real size: 30
    implicitWidth: size
    implicitHeight: size
    radius: size * 0.28
    color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)

    Text {
        anchors.centerIn: parent
        text: "D"
        font: Theme.font(parent.size * 0.55, Font.Bold)
        color: Theme.onAccent
    }
}
