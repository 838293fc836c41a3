import QtQuick
import Dz.Kit

// The empty-state block: an icon on a soft disc, a title and an optional subtitle, centred.
Item {
    id: root
    property string icon: "inbox"
    property string title
    property string subtitle
    property color iconColor: Theme.ink3

    implicitWidth: column.implicitWidth + 80
    implicitHeight: column.implicitHeight + 80

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, root.width - 80)
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            radius: 28
            color: Theme.sunken
            Icon {
                anchors.centerIn: parent
                name: root.icon
                size: 24
                color: root.iconColor
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            font: Theme.font(14, Font.DemiBold)
            color: Theme.ink2
        }
        Text {
            visible: root.subtitle !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.subtitle
            font: Theme.font(12.5)
            color: Theme.ink3
        }
    }
}
