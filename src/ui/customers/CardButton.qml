import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A small outlined button of the cheque card: icon and title in one colour, 30 high.
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property color tint: Theme.ink2

    implicitWidth: label.implicitWidth + 22
    implicitHeight: 30
    Accessible.name: title

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 14
                color: control.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font: Theme.font(12, Font.DemiBold)
                color: control.tint
            }
        }
    }
    background: Rectangle {
        radius: 4
        color: Theme.surface
        border.color: Theme.line
        border.width: 1
    }
}
