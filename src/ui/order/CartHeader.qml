import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// The cart pane's header: the cart icon, the cart's title over "الطلب الحالي", the quantity
// pill and the clear button while the cart holds units, and the close button when the host can
// close the pane.
Rectangle {
    id: header
    required property CartPaneModel model
    // Tighter gaps above and below the row, for a short pane.
    property bool tight: false

    implicitHeight: row.implicitHeight + (tight ? 16 : 28)
    color: Theme.surface

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        Icon {
            name: "cart"
            size: 19
            color: Theme.ink
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            spacing: 1
            // A title too wide for its line (an edited order's number beside the quantity and
            // the buttons of a phone's cart) goes on to a second between its words.
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "cartTitle"
                width: parent.width
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: header.model.title
                font: Theme.font(15, Font.Bold)
                color: Theme.ink
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                width: parent.width
                text: OrderTexts.currentOrder
                font: Theme.font(10.5)
                color: Theme.ink3
            }
        }
        Pill {
            objectName: "cartQuantityPill"
            visible: header.model.totalQuantity >= 1
            kind: ViewKit.Accent
            text: header.model.quantityPillText
        }
        T.AbstractButton {
            objectName: "cartClearButton"
            visible: header.model.totalQuantity >= 1
            implicitWidth: 30
            implicitHeight: 30
            Accessible.name: OrderTexts.clearCart
            onClicked: header.model.requestClear()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "trash"
                    size: 17
                    color: Theme.danger
                }
            }
        }
        T.AbstractButton {
            objectName: "cartCloseButton"
            visible: header.model.hasClose
            implicitWidth: 30
            implicitHeight: 30
            Accessible.name: OrderTexts.closeCart
            onClicked: header.model.close()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "x"
                    size: 18
                    color: Theme.ink3
                }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.lineSoft
    }
}
