import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The filled accent button: an optional icon before the title. `disabled` dims it to 0.45 and
// disables it and everything inside it.
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property bool disabled: false

    enabled: !disabled
    implicitHeight: 46
    implicitWidth: label.implicitWidth + 32

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 8
            Icon {
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 18
                weight: Font.DemiBold
                color: Theme.onAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font: Theme.font(15, Font.Bold)
                color: Theme.onAccent
            }
        }
    }
    background: Rectangle {
        readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
        radius: 6
        color: control.disabled ? Qt.rgba(accent.r, accent.g, accent.b, 0.45) : accent
    }
}
