import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A digit key: the digit, semibold, in a white disc of `size` points with a thin outline. A
// disabled key is dimmed and does not react.
T.AbstractButton {
    id: key
    property string digit
    property real size: 78
    property real fontSize: 27

    implicitWidth: size
    implicitHeight: size
    opacity: enabled ? 1 : 0.4

    background: Rectangle {
        radius: key.size / 2
        color: key.down ? Theme.oklch(0.96, 0.006, 80) : "white"
        border.width: 1
        border.color: Theme.oklch(0.88, 0.01, 80)
    }
    contentItem: Text {
        text: key.digit
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Theme.font(key.fontSize, Font.DemiBold)
        color: Theme.oklch(0.18, 0.008, 80)
    }
}
