import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// An action chip of the customer hub: icon and title, 40 high; primary on the accent fill,
// secondary outlined on white in the accent ink.
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property bool primary: false
    readonly property color ink: primary ? Theme.onAccent
                                         : Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)

    implicitWidth: label.implicitWidth + 26
    implicitHeight: 40
    Accessible.name: title

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 15
                color: control.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font: Theme.font(13, Font.Bold)
                color: control.ink
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: control.primary ? Theme.accent : Theme.surface
        border.color: control.primary ? "transparent" : Theme.line
        border.width: 1
    }
}
