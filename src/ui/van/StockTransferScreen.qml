import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Catalog
import Dz.Van

// The stock transfer screen, the console's content while stock is moved: the catalogue grid
// set up for the transfer list and, from 800 wide, the list pane beside it (364 wide). Below
// 800 the grid stands alone and its toggle asks the shell to open the list drawer. An empty
// source becomes the sales location each time the screen comes into view.
//
//   context: the AppContext
//   listOpen: bool                  the shell's list-drawer flag (read only here)
//   signal listOpenRequested(bool)  the grid's toggle: the shell sets its flag
//   signal scanRequested()          the grid's scan button
Rectangle {
    id: screen
    objectName: "stockTransferScreen"
    required property QtObject context
    property bool listOpen: false
    signal listOpenRequested(bool open)
    signal scanRequested()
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
            onScanRequested: screen.scanRequested()
            onOpenCartRequested: screen.listOpenRequested(true)
        }
        Loader {
            active: !transfer.compact
            visible: active
            Layout.preferredWidth: 364
            Layout.fillHeight: true
            sourceComponent: LoadListPane {
                context: screen.context
                sheetLayer: screen
            }
        }
    }

    Component {
        id: sourceChip
        SourceChip {
            screenModel: transfer
        }
    }
}
