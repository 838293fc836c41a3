import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Catalog
import Dz.Scanning
import Dz.Van

// The stock transfer screen, the console's content while stock is moved: the catalogue grid
// set up for the transfer list and, from 800 wide, the list pane beside it (364 wide). Below
// 800 the grid stands alone and its toggle asks the shell to open the list drawer. The grid's
// scan button opens the screen's own scanner, which puts each product it reads on the transfer
// list. An empty source becomes the sales location each time the screen comes into view.
//
//   context: the AppContext
//   listOpen: bool                  the shell's list-drawer flag (read only here)
//   signal listOpenRequested(bool)  the grid's toggle: the shell sets its flag
Rectangle {
    id: screen
    objectName: "stockTransferScreen"
    required property QtObject context
    property bool listOpen: false
    signal listOpenRequested(bool open)
    readonly property StockTransferModel model: transfer

    color: Theme.paper

    StockTransferModel {
        id: transfer
        context: screen.context
        width: screen.width
    }
    Component.onCompleted: transfer.screenShown()
    onVisibleChanged: if (visible) transfer.screenShown()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        CatalogGrid {
            id: grid
            Layout.fillWidth: true
            Layout.fillHeight: true
            context: screen.context
            Accessible.ignored: transfer.compact && screen.listOpen
            hostQuantities: true
            quantities: transfer.quantities
            hostStock: true
            stocks: transfer.stocks
            sourceLocationId: transfer.sourceLocationId
            cardExtra: sourceChip
            showCartToggle: transfer.compact
            toolbarToggle: true
            hasCartOpen: transfer.compact
            toggleIcon: transfer.texts.toggleIcon
            toggleCount: transfer.toggleCount
            toggleA11yPrefix: transfer.texts.toggleA11yPrefix
            compact: transfer.compact
            onQtyRequested: (productId, qty) => transfer.setQty(productId, qty)
            onScanRequested: transfer.scanOpen = true
            onOpenCartRequested: screen.listOpenRequested(true)
        }
        Loader {
            active: !transfer.compact
            visible: active
            Layout.preferredWidth: 364
            Layout.fillHeight: true
            sourceComponent: LoadListPane {
                context: screen.context
                // Its sheets rise over the whole window, as in the compact page: over this
                // screen alone a short window (a phone held sideways) leaves them too little.
                sheetLayer: screen.Window.window ? screen.coverLayer() : screen
            }
        }
    }

    // The scanner covers the whole window, not only this screen: from its first opening it lies
    // in the cover layer of the nearest ancestor that offers one (the main shell's), else over
    // the window's content, with this screen's mirroring. It names no customer, and each
    // product it reads is one more unit on the list; the active customer's cart is left alone.
    FullScreenPage {
        id: scannerCover
        objectName: "transferScannerCover"
        parent: transfer.scanOpen || scannerCover.contentItem !== null ? screen.coverLayer() : screen
        anchors.fill: parent
        z: 1
        LayoutMirroring.enabled: screen.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        open: transfer.scanOpen
        // Escape closes it as its "×" does.
        cancels: true
        onDismissRequested: contentItem.closeRequested()
        ScannerView {
            context: screen.context
            camera: screen.context.camera
            addsToHost: true
            onProductAdded: productId => transfer.addScanned(productId)
            onCloseRequested: transfer.scanOpen = false
        }
    }

    function coverLayer() {
        for (let item = screen.parent; item; item = item.parent) {
            if (item.coverLayer)
                return item.coverLayer;
        }
        return screen.Window.contentItem ? screen.Window.contentItem : screen;
    }

    Component {
        id: sourceChip
        SourceChip {
            screenModel: transfer
        }
    }
}
