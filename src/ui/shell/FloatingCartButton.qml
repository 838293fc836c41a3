import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell

// The compact layout's "show the cart" button over the bottom edge: the cart icon, the title
// and the quantity on an accent capsule. The shell decides when it shows.
T.AbstractButton {
    id: button
    objectName: "cartButton"
    property MainShellModel shell
    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)

    Accessible.role: Accessible.Button
    Accessible.name: shell.cartButtonLabel
    implicitWidth: row.implicitWidth + 40
    implicitHeight: 52
    onClicked: shell.openCart()

    background: Rectangle {
        radius: height / 2
        color: button.accent
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "cart"
                size: 21
                color: Theme.onAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.shell.cartButtonTitle
                font: Theme.font(15, Font.Bold)
                color: Theme.onAccent
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(22, badge.implicitWidth + 14)
                height: 22
                radius: 11
                color: Theme.surface
                Num {
                    id: badge
                    objectName: "cartButtonBadge"
                    anchors.centerIn: parent
                    text: button.shell.cartBadge
                    font: Theme.font(12.5, Font.Bold)
                    color: button.accent
                }
            }
        }
    }
}
