import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Catalog
import Dz.Order

// The order workspace over any cart: from 800 points wide the catalogue beside a 364-point
// cart pane, narrower the catalogue alone with its cart button, and, when the host embeds it,
// the cart as a full-screen page. The host owns the cart-open flag.
//
// QML API (hosts: the selling console's OrderView, the edit-order screen):
//   required property QtObject context   the AppContext
//   property QtObject backend            a CartBackendRef; null: the active customer's cart
//   property bool cartOpen               the host's flag: the compact cart page is open
//   property bool showsSourceControls    the cart pane shows the stock-source controls
//   property string confirmTitle         the confirm button's title ("" for the default)
//   property bool embedsCartDrawer       the compact layout shows the cart page itself
//   property real catalogBottomInset     room under the catalogue's last row for a control the
//                                        host floats over its end (the shell's cart button)
//   signal cartOpenRequested(bool open)  the host sets its flag
//   signal scanRequested()               the catalogue's scan button
//   signal selectCustomerRequested()     the pane asks for a customer
//   signal confirmed()                   a commit the cart accepted
Rectangle {
    id: root
    objectName: "orderWorkspace"
    required property QtObject context
    property QtObject backend: null
    property bool cartOpen: false
    property bool showsSourceControls: false
    property string confirmTitle
    property bool embedsCartDrawer: false
    property real catalogBottomInset: 0
    signal cartOpenRequested(bool open)
    signal scanRequested()
    signal selectCustomerRequested()
    signal confirmed()

    readonly property alias model: workspace

    color: Theme.paper

    OrderWorkspaceModel {
        id: workspace
        objectName: "orderWorkspaceModel"
        context: root.context
        backend: root.backend
        width: root.width
        cartOpen: root.cartOpen
        embedsCartDrawer: root.embedsCartDrawer
        onCartOpenRequested: (open) => root.cartOpenRequested(open)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        CatalogGrid {
            id: catalog
            Layout.fillWidth: true
            Layout.fillHeight: true
            context: root.context
            hostQuantities: true
            quantities: workspace.quantities
            showCartToggle: workspace.compact
            toolbarToggle: root.embedsCartDrawer
            hasCartOpen: workspace.compact
            toggleIcon: "cart"
            toggleCount: workspace.toggleCount
            toggleA11yPrefix: OrderTexts.cartA11yPrefix
            compact: workspace.compact
            bottomInset: root.catalogBottomInset
            Accessible.ignored: workspace.catalogueHidden
            onScanRequested: root.scanRequested()
            onOpenCartRequested: workspace.openCart()
            onQtyRequested: (productId, qty) => workspace.setQty(productId, qty)
        }

        // Rebuilt, with fresh view states, each time the wide layout comes back.
        Loader {
            id: widePane
            objectName: "widePane"
            active: !workspace.compact
            visible: active
            Layout.preferredWidth: workspace.cartPaneWidth
            Layout.fillHeight: true
            sourceComponent: CartPane {
                context: root.context
                backend: workspace.backend
                showsSourceControls: root.showsSourceControls
                confirmTitle: root.confirmTitle
                hasClose: false
                onConfirmed: root.confirmed()
                onSelectCustomerRequested: root.selectCustomerRequested()
            }
        }
    }

    CartPage {
        id: cartPage
        objectName: "workspaceCartPage"
        anchors.fill: parent
        open: workspace.showCartPage
        // Escape closes the cart as its close button does.
        cancels: true
        onDismissRequested: workspace.closeCart()

        CartPane {
            context: root.context
            backend: workspace.backend
            showsSourceControls: root.showsSourceControls
            confirmTitle: root.confirmTitle
            hasClose: true
            onCloseRequested: workspace.closeCart()
            onConfirmed: root.confirmed()
            onSelectCustomerRequested: root.selectCustomerRequested()
        }
    }
}
