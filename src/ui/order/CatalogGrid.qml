import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// Stands in for the catalogue grid until it is built, with the same inputs: the first products
// as cards with an add button, then a stepper once in the cart, and the cart button in the
// compact layout.
Item {
    id: root
    objectName: "catalogGrid"
    required property QtObject context
    property bool hostQuantities: false
    property var quantities: ({})
    property bool showCartToggle: false
    property bool toolbarToggle: false
    property bool hasCartOpen: false
    property string toggleIcon: "cart"
    property real toggleCount: -1
    property string toggleA11yPrefix
    property bool compact: width < 800
    signal scanRequested()
    signal openCartRequested()
    signal qtyRequested(string productId, real qty)

    Rectangle {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: Theme.surface
        T.AbstractButton {
            objectName: "catalogCartToggle"
            visible: root.showCartToggle
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 12
            width: 64
            height: 40
            Accessible.name: root.toggleA11yPrefix + " " + root.toggleCount
            onClicked: root.openCartRequested()
            contentItem: Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.toggleIcon
                    size: 20
                    color: Theme.ink
                }
                Num {
                    objectName: "catalogCartCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(root.toggleCount)
                    font: Theme.font(14, Font.Bold)
                }
            }
        }
    }

    GridView {
        id: grid
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        clip: true
        cellWidth: Math.floor(width / Math.max(1, Math.floor(width / 170)))
        cellHeight: 120
        model: CatalogPlaceholderModel {}
        delegate: Item {
            id: card
            required property string productId
            required property string name
            required property string priceText
            readonly property real qty: root.quantities[productId] || 0
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                anchors.fill: parent
                anchors.margins: 5
                radius: 8
                color: Theme.surface
                border.color: Theme.lineSoft
                Text {
                    x: 10
                    y: 10
                    width: parent.width - 20
                    text: card.name
                    elide: Text.ElideRight
                    font: Theme.font(13, Font.DemiBold)
                    color: Theme.ink
                }
                Num {
                    x: 10
                    y: 36
                    text: card.priceText
                    font: Theme.font(13)
                }
                T.AbstractButton {
                    objectName: "cardAdd_" + card.productId
                    visible: card.qty < 1
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.margins: 10
                    width: 30
                    height: 30
                    onClicked: root.qtyRequested(card.productId, 1)
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "plus"
                            size: 16
                            color: Theme.onAccent
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: Theme.accent
                    }
                }
                Stepper {
                    objectName: "cardStepper_" + card.productId
                    visible: card.qty >= 1
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.margins: 10
                    qty: card.qty
                    onChangeRequested: (qty) => root.qtyRequested(card.productId, qty)
                }
            }
        }
    }
}
