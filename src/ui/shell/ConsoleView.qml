import QtQuick
import Dz.Kit
import Dz.Order
import Dz.Shell
import Dz.Van

// The shell's working area: the order workspace while selling, the stock transfer screen while
// moving stock. Switching the console mode replaces one screen by the other; the drawer flags
// they are given belong to the shell and survive the switch.
Item {
    id: area
    objectName: "consoleView"
    property QtObject context
    property MainShellModel shell
    // The active customer's id; "" when none.
    property string shopId
    // Room under the catalogue's last row for the shell's floating cart button.
    property real catalogBottomInset: 0

    Loader {
        objectName: "consoleScreen"
        anchors.fill: parent
        sourceComponent: area.shell.moveMode ? moveScreen : sellScreen
    }

    Component {
        id: sellScreen
        OrderView {
            context: area.context
            cartOpen: area.shell.cartOpen
            catalogBottomInset: area.catalogBottomInset
            onScanRequested: area.shell.scanOpen = true
            onSelectCustomerRequested: area.shell.pickerOpen = true
            onCartOpenRequested: open => area.shell.cartOpen = open
        }
    }
    Component {
        id: moveScreen
        StockTransferScreen {
            context: area.context
            listOpen: area.shell.loadListOpen
            onListOpenRequested: open => area.shell.loadListOpen = open
        }
    }
}
