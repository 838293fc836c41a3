import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// Stands where the receipt sharing button goes until the after-the-order screens build it: the
// chip label of the activity feed (icon and title) for an order and a format ("thermal80" or
// "a4"). It exports nothing yet.
T.AbstractButton {
    id: root
    property QtObject context
    property string orderId
    property string format: "thermal80"
    property string iconName: "share"
    property string title

    implicitWidth: chipRow.implicitWidth + 24
    implicitHeight: 38
    contentItem: Item {
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 15
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.font(13, Font.DemiBold)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            }
        }
    }
    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
    }
}
