import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// An outlined action chip of the activity feed: icon and title in one colour, 38 high on white;
// without a title, the icon alone in a 38 x 38 square.
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property real iconSize: 15
    property color tint: Theme.ink2

    implicitWidth: title === "" ? 38 : label.implicitWidth + 24
    implicitHeight: 38
    Accessible.name: title

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: control.iconSize
                color: control.tint
            }
            Text {
                visible: control.title !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font: Theme.font(13, Font.DemiBold)
                color: control.tint
            }
        }
    }
    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        border.width: 1
    }
}
