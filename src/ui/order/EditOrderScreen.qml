import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Scanning
import Dz.Order

// The editor of an order already placed, meant to fill the screen: a bar with the close button
// and the order's title over the order workspace run on the order's own cart, whose confirm
// button saves the edit; the workspace's scan button opens the scanner in a sheet, and each
// product it reads adds one unit to the order. Everything it decides is EditOrderScreenModel's.
//
// QML API (hosts: the customer's activity feed):
//   required property QtObject context   the AppContext
//   property string orderId              the order to edit
//   property string shopId               its customer
//   signal closeRequested()              saved, or closed without saving: the host dismisses
Rectangle {
    id: root
    objectName: "editOrderScreen"
    required property QtObject context
    property string orderId
    property string shopId
    signal closeRequested()

    readonly property alias model: screen

    color: Theme.paper

    EditOrderScreenModel {
        id: screen
        objectName: "editOrderScreenModel"
        orderId: root.orderId
        shopId: root.shopId
        context: root.context
        onCloseRequested: root.closeRequested()
    }

    Rectangle {
        id: bar
        objectName: "editOrderBar"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        // Taller where the title takes two lines.
        height: Math.max(52, title.implicitHeight + 16)
        color: Theme.surface
        z: 1

        T.AbstractButton {
            id: closeButton
            objectName: "editOrderClose"
            anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 8 }
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: screen.closeLabel
            onClicked: screen.close()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "x"
                    size: 18
                    color: Theme.ink3
                }
            }
        }

        Text {
            id: title
            objectName: "editOrderTitle"
            // Centred between margins that keep clear of the close button on either side; a
            // title too wide for one line goes on between its words, so that the order's
            // number always reads whole.
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: closeButton.width + 16; rightMargin: closeButton.width + 16 }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 0.95
            text: screen.title
            font: Theme.font(16, Font.Bold)
            color: Theme.ink
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.lineSoft
        }
    }

    Loader {
        id: workspaceLoader
        objectName: "editOrderWorkspace"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        active: screen.backend !== null
        sourceComponent: OrderWorkspace {
            context: root.context
            backend: screen.backend
            cartOpen: screen.cartOpen
            showsSourceControls: false
            confirmTitle: screen.saveTitle
            embedsCartDrawer: true
            onCartOpenRequested: open => screen.cartOpen = open
            onScanRequested: screen.openScanner()
            onConfirmed: screen.saved()
        }
    }

    BottomSheet {
        id: scanSheet
        objectName: "editOrderScanSheet"
        anchors.fill: parent
        z: 2  // over the title bar too
        open: screen.scanOpen
        sheetHeight: root.height
        onDismissRequested: screen.closeScanner()

        ScannerView {
            context: root.context
            shopId: root.shopId
            addsToHost: true
            onProductAdded: productId => screen.addScannedProduct(productId)
            onCloseRequested: screen.closeScanner()
        }
    }
}
