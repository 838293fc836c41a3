import QtQuick
import Dz.Kit
import Dz.Order as Order

// The label of the order-confirmed card's action buttons: an icon and a bold title centred on
// a rounded fill, tinted with the accent (light fill, dark accent ink) or, when `solid`, on the
// accent itself with near-white ink. While `busy` (a share button exporting) a turning ring
// takes the icon's place.
Rectangle {
    id: label
    property string title
    property string iconName
    property bool solid: false
    property bool busy: false
    readonly property color ink: solid ? Theme.oklch(0.99, 0.003, 80)
                                       : Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)

    implicitHeight: 48
    implicitWidth: row.implicitWidth + 32
    radius: 6
    color: solid ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                 : Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Icon {
            visible: !label.busy
            anchors.verticalCenter: parent.verticalCenter
            name: label.iconName
            size: 18
            color: label.ink
        }
        Order.ShareBusyMark {
            objectName: "shareBusy"
            visible: label.busy
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            ink: label.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: label.title
            font: Theme.font(14, Font.Bold)
            color: label.ink
        }
    }
}
