import QtQuick
import Dz.Kit

// Stand-in for the login family's rep avatar until it lands: the rep's initial on a disc of
// the rep's colour.
Rectangle {
    property string initial
    property color agentColor: Theme.ink4
    property real size: 40
    property real fontSize: 15

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: agentColor

    Text {
        anchors.centerIn: parent
        text: parent.initial
        font: Theme.font(parent.fontSize, Font.Bold)
        color: Theme.onAccent
    }
}
