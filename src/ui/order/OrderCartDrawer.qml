import QtQuick
import Dz.Kit
import Dz.Order

// The cart of the active customer as a full-screen page, laid by the main shell over its
// selling console in the compact layout. The shell owns the open flag: closing the pane, or a
// confirm the cart accepted, asks for it to become false; a refused confirm leaves it open.
CartPage {
    id: drawer
    objectName: "orderCartDrawer"
    required property QtObject context
    // The shell's cart-open flag.
    property bool cartOpen: false
    signal cartOpenRequested(bool open)
    signal selectCustomerRequested()

    open: cartOpen
    // Escape closes the drawer as its close button does.
    cancels: true
    onDismissRequested: drawer.cartOpenRequested(false)

    CartPane {
        context: drawer.context
        showsSourceControls: true
        hasClose: true
        onCloseRequested: drawer.cartOpenRequested(false)
        onConfirmed: drawer.cartOpenRequested(false)
        onSelectCustomerRequested: drawer.selectCustomerRequested()
    }
}
