import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The outlined button: the title on white with a hairline border, as wide as its text.
T.AbstractButton {
    id: control
    property string title

    implicitHeight: 46
    implicitWidth: label.implicitWidth + 36

    contentItem: Text {
        id: label
        text: control.title
        font: Theme.font(15, Font.DemiBold)
        color: Theme.ink2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        border.width: 1
    }
}
