import QtQuick
import Dz.Kit

// A rep's round badge: a disc of `size` points in the rep's OKLCH colour (l, c, h) with the
// rep's initial in white, bold, at `fontSize`. An empty initial leaves the disc alone.
Rectangle {
    id: avatar
    property string initial
    property real l: 0.54
    property real c: 0.1
    property real h: 43
    property real size: 48
    property real fontSize: 19

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: Theme.oklch(l, c, h)

    Text {
        anchors.centerIn: parent
        text: avatar.initial
        font: Theme.font(avatar.fontSize, Font.Bold)
        color: "white"
    }
}
