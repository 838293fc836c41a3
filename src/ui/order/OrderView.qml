import QtQuick
import Dz.Order

// The selling console's content: the order workspace over the active customer's cart, with the
// stock-source controls. In the compact layout it shows the catalogue alone; the shell lays
// OrderCartDrawer, bound to the same flag, over the console.
OrderWorkspace {
    id: view
    objectName: "orderView"
    showsSourceControls: true
    embedsCartDrawer: false
}
