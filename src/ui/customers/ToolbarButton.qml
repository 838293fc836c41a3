import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A 44-point toolbar button of the client picker: icon and title, on the accent (primary) or
// outlined on white. On a narrow card only the icon shows; the title stays its label.
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property bool primary: false
    property bool showsTitle: true

    implicitWidth: label.implicitWidth + 28
    Accessible.name: title
    implicitHeight: 44

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 16
                color: control.primary ? Theme.onAccent : Theme.ink2
            }
            Text {
                visible: control.showsTitle
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font: Theme.font(13, Font.DemiBold)
                color: control.primary ? Theme.onAccent : Theme.ink2
            }
        }
    }
    background: Rectangle {
        radius: 6
        color: control.primary ? Theme.accent : Theme.surface
        border.color: control.primary ? "transparent" : Theme.line
        border.width: control.primary ? 0 : 1
    }
}
