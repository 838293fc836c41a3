import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Catalog

// The catalogue: a toolbar (search, scan, sort and, when the host asks, the cart button), the
// category chips, and the product cards in columns or in category sections, with the loading,
// empty and failure blocks and the product editor's cover. The search, the chip and the sort
// are the active customer's, kept in the app state.
//
// QML API (hosts: the order workspace, the edit-order screen, the van transfer screen):
//   required property QtObject context   the AppContext
//   property bool hostQuantities         the host keeps the quantities (default false: the
//                                        active customer's cart, written by the cards)
//   property var quantities              host quantities: {productId: qty}
//   property bool hostStock              the host gives the stock figures (default false: the
//                                        store location's stock)
//   property var stocks                  host stock: {productId: qty}, shown and sorted by
//   property string sourceLocationId     location of the stock figures; "": the store location
//   property Component cardExtra         extra content of every card (gets `productId`)
//   property bool showCartToggle         the host wants the cart button ...
//   property bool toolbarToggle          ... in the toolbar (a compact grid shows it anyway)
//   property bool hasCartOpen            the host has a cart to open (its `cartOpen` flag)
//   property string toggleIcon           the cart button's icon ("cart")
//   property real toggleCount            number on the cart button; -1: the active cart's units
//   property string toggleA11yPrefix     first words of the cart button's spoken label
//   property bool compact                narrow layout (default: below 800 wide)
//   property real bottomInset            room kept under the last row for a control the host
//                                        floats over the grid's end (the shell's cart button),
//                                        so that scrolling brings every card clear of it
//   signal scanRequested()               the scan button
//   signal openCartRequested()           the cart button: the host sets its cartOpen to true
//   signal qtyRequested(string productId, real qty)
//                                        a card's new quantity, with hostQuantities only
Item {
    id: root
    objectName: "catalogGrid"
    required property QtObject context
    property bool hostQuantities: false
    property var quantities: ({})
    property bool hostStock: false
    property var stocks: ({})
    property string sourceLocationId
    property Component cardExtra: null
    property bool showCartToggle: false
    property bool toolbarToggle: false
    property bool hasCartOpen: false
    property string toggleIcon: "cart"
    property real toggleCount: -1
    property string toggleA11yPrefix
    property bool compact: width < 800
    property real bottomInset: 0
    signal scanRequested()
    signal openCartRequested()
    signal qtyRequested(string productId, real qty)

    readonly property alias model: grid

    CatalogGridModel {
        id: grid
        context: root.context
        contentWidth: rowsView.width
        hostQuantities: root.hostQuantities
        quantities: root.quantities
        hostStock: root.hostStock
        stocks: root.stocks
        sourceLocationId: root.sourceLocationId
        showCartToggle: root.showCartToggle
        toolbarToggle: root.toolbarToggle
        hasCartOpen: root.hasCartOpen
        compact: root.compact
        toggleCount: root.toggleCount
        toggleA11yPrefix: root.toggleA11yPrefix
        onQtyRequested: (productId, qty) => root.qtyRequested(productId, qty)
        onOpenCartRequested: root.openCartRequested()
        onScrollToTop: rowsView.positionViewAtBeginning()
        // A row about to show other products lets go of the keyboard first: a stepper being
        // typed into there commits its entry for the product it was typed for, and no later key
        // reaches the product the card shows next. A row that holds the focus without the
        // keyboard (the window not active) settles too: the window's return would otherwise hand
        // the keyboard back down to the field, now on another product.
        onRowsAboutToChange: rows => {
            for (const row of rows) {
                const rowItem = rowsView.itemAtIndex(row);
                if (rowItem && rowItem.focus)
                    rowItem.letGo();
            }
        }
    }

    // ---- Header: toolbar and chips
    ColumnLayout {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 10
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 12

        Row {
            id: toolbar
            Layout.fillWidth: true
            Layout.preferredHeight: 46
            spacing: 10

            // Search box: what the buttons leave.
            Rectangle {
                width: Math.max(0, toolbar.width - scanButton.width - sortButton.width - 20
                                - (cartButton.visible ? cartButton.width + 10 : 0))
                height: 46
                radius: 6
                color: Theme.surface
                border.color: Theme.line
                border.width: 1
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 10
                    Icon {
                        name: "search"
                        size: 19
                        color: Theme.ink3
                    }
                    TextInput {
                        id: searchInput
                        objectName: "catalogSearchInput"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        verticalAlignment: TextInput.AlignVCenter
                        font: Theme.font(14.5)
                        color: Theme.ink
                        clip: true
                        selectByMouse: true
                        onTextEdited: grid.setSearchText(text)
                        Component.onCompleted: text = grid.searchText
                        Connections {
                            target: grid
                            function onSearchTextChanged() {
                                if (searchInput.text !== grid.searchText)
                                    searchInput.text = grid.searchText;
                            }
                        }
                        Text {
                            anchors.fill: parent
                            visible: searchInput.text === ""
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: Text.AlignLeft
                            text: grid.texts.placeholder
                            font: Theme.font(14.5)
                            color: Theme.ink4
                            elide: Text.ElideRight
                            // A hint: in a narrow field its end may go.
                            property bool mayElide: true
                        }
                    }
                    T.AbstractButton {
                        objectName: "catalogSearchClear"
                        visible: grid.clearVisible
                        implicitWidth: 24
                        implicitHeight: 24
                        onClicked: grid.clearSearch()
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                name: "x"
                                size: 16
                                color: Theme.ink3
                            }
                        }
                    }
                }
            }

            // Scan button.
            T.AbstractButton {
                id: scanButton
                objectName: "catalogScan"
                height: 46
                implicitWidth: scanRow.implicitWidth + (root.compact ? 26 : 36)
                Accessible.name: grid.texts.scan
                onClicked: root.scanRequested()
                background: Rectangle {
                    radius: 6
                    color: Theme.ink
                }
                contentItem: Item {
                    Row {
                        id: scanRow
                        anchors.centerIn: parent
                        spacing: 9
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "scan"
                            size: 20
                            color: "white"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !root.compact
                            text: grid.texts.scan
                            font: Theme.font(14, Font.DemiBold)
                            color: "white"
                        }
                    }
                }
            }

            // Sort menu.
            T.AbstractButton {
                id: sortButton
                objectName: "catalogSort"
                height: 46
                implicitWidth: sortRow.implicitWidth + 28
                Accessible.name: grid.texts.sortLabel
                Accessible.description: grid.sortLabel
                onClicked: sortMenu.open()
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.color: Theme.line
                    border.width: 1
                }
                contentItem: Item {
                    Row {
                        id: sortRow
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "list"
                            size: 18
                            color: Theme.ink2
                        }
                        Rectangle {
                            objectName: "catalogSortDot"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: grid.sortDotVisible
                            width: 6
                            height: 6
                            radius: 3
                            color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                        }
                    }
                }
                PopupMenu {
                    id: sortMenu
                    y: sortButton.height + 6
                    fromTrailingEdge: true
                    width: 230
                    Repeater {
                        model: grid.sortLabels
                        PopupMenuEntry {
                            required property string modelData
                            required property int index
                            objectName: "catalogSortOption" + index
                            width: sortMenu.availableWidth
                            label: modelData
                            iconShown: index === grid.sortIndex
                            iconSize: 16
                            labelInset: 32
                            onClicked: {
                                grid.chooseSort(index);
                                sortMenu.close();
                            }
                        }
                    }
                }
            }

            // Cart button.
            T.AbstractButton {
                id: cartButton
                objectName: "catalogCartToggle"
                visible: grid.cartToggleVisible
                height: 46
                implicitWidth: cartRow.implicitWidth + (cartBadge.visible ? 28 : 32)
                Accessible.name: grid.cartA11yLabel
                onClicked: grid.openCart()
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.color: Theme.line
                    border.width: 1
                }
                contentItem: Item {
                    Row {
                        id: cartRow
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.toggleIcon
                            size: 20
                            color: Theme.ink
                        }
                        Rectangle {
                            id: cartBadge
                            objectName: "catalogCartBadge"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: grid.cartCount >= 1
                            width: Math.max(20, cartCountLabel.implicitWidth + 12)
                            height: 20
                            radius: 10
                            color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                            Num {
                                id: cartCountLabel
                                anchors.centerIn: parent
                                text: grid.cartCountText
                                font: Theme.font(11, Font.Bold)
                                color: Theme.onAccent
                            }
                        }
                    }
                }
            }
        }

        ListView {
            id: chipsView
            objectName: "catalogChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The chips are few: all of them stay made, so a count that narrows the chips
            // brings others into view without making them during the keystroke.
            cacheBuffer: 4000
            model: grid.chips
            // The chosen chip stays in view, however far along the row it stands.
            currentIndex: grid.chips.selectedIndex
            highlightFollowsCurrentItem: false
            function keepChosenInView() {
                if (currentIndex >= 0)
                    positionViewAtIndex(currentIndex, ListView.Contain);
            }
            onCurrentIndexChanged: keepChosenInView()
            onCountChanged: keepChosenInView()
            onWidthChanged: keepChosenInView()
            // A search or a sync changes the chips' counts and so their widths: the row's
            // extent moves under the view, and the chosen chip would stand cut at its edge.
            onContentWidthChanged: keepChosenInView()
            delegate: CategoryChip {
                required property var model
                objectName: "catalogChip_" + model.key
                title: model.title
                countText: model.countText
                selected: model.selected
                onClicked: grid.selectCategory(model.key)
            }
        }
    }

    // ---- Content
    ListView {
        id: rowsView
        objectName: "catalogRows"
        anchors.top: header.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        // Rows exist only while they are in view: a keystroke then rebinds the cards a rep can
        // see and no others. A row that leaves the view waits in the pool and comes back as the
        // next row to enter it, and a row that stays takes new products in place (its cards
        // follow, see ProductImageLoader).
        cacheBuffer: 0
        reuseItems: true
        spacing: 10
        topMargin: 4
        bottomMargin: 22 + root.bottomInset
        model: grid.rows
        // The top of the content, where a new category or order scrolls back to.
        header: Item {
            objectName: "catalog_top"
            width: 1
            height: 0
        }
        // A focus scope per row: a row holds the keyboard while one of its fields does.
        delegate: FocusScope {
            id: rowItem
            required property string kind
            required property string title
            required property var productIds
            required property var quantities
            required property var stocks
            readonly property real cardWidth: (rowsView.width - 36 - 12 * (grid.columns - 1)) / grid.columns
            width: rowsView.width
            height: kind === "header" ? sectionHeader.height : cards.implicitHeight
            // In the pool a row is hidden (the view would only stop drawing it), and a stepper
            // being typed into lets go of the keyboard: its entry is settled for its own product
            // and no key reaches the products the row shows next.
            ListView.onPooled: {
                rowItem.letGo();
                rowItem.visible = false;
            }
            // Settles the entries typed into this row's cards for their own products and gives
            // up the focus, the cards' fields' included.
            function letGo() {
                for (let i = 0; i < cardRepeater.count; ++i) {
                    const card = cardRepeater.itemAt(i);
                    if (card)
                        card.settleEntry();
                }
                rowItem.focus = false;
            }
            ListView.onReused: rowItem.visible = true

            Item {
                id: sectionHeader
                visible: rowItem.kind === "header"
                x: 20
                width: parent.width - 40
                height: sectionTitle.implicitHeight + 13
                Text {
                    id: sectionTitle
                    objectName: "catalogSection"
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 5
                    text: rowItem.title
                    font: Theme.font(12, Font.Bold, 0.5)
                    color: Theme.ink3
                }
                Rectangle {
                    anchors.left: sectionTitle.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: sectionTitle.verticalCenter
                    height: 1
                    color: Theme.lineSoft
                }
            }
            Row {
                id: cards
                visible: rowItem.kind === "cards"
                x: 18
                spacing: 12
                Repeater {
                    id: cardRepeater
                    model: grid.columns
                    ProductCard {
                        required property int index
                        readonly property bool used: rowItem.kind === "cards" && index < rowItem.productIds.length
                        visible: used
                        width: rowItem.cardWidth
                        height: implicitHeight
                        context: root.context
                        productId: used ? (rowItem.productIds[index] ?? "") : ""
                        qty: used ? (rowItem.quantities[index] ?? 0) : 0
                        boundStock: used ? (rowItem.stocks[index] ?? 0) : 0
                        sourceLocationId: grid.effectiveSourceLocationId
                        editable: grid.editable
                        cardExtra: root.cardExtra
                        onQtyRequested: (qty) => grid.requestQty(productId, qty)
                        onEditRequested: grid.openEditor(productId)
                    }
                }
            }
        }
    }

    // ---- State blocks, when there is nothing to list
    EmptyStateView {
        objectName: "catalogNoMatches"
        visible: grid.block === "noMatches"
        anchors.top: rowsView.top
        anchors.topMargin: 60
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        icon: "search"
        iconColor: Theme.ink4
        title: grid.texts.noMatchesTitle
        subtitle: grid.texts.noMatchesSubtitle
    }
    EmptyStateView {
        objectName: "catalogEmpty"
        visible: grid.block === "emptyCatalog"
        anchors.top: rowsView.top
        anchors.topMargin: 60
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        icon: "box"
        iconColor: Theme.ink4
        title: grid.texts.emptyCatalogTitle
        subtitle: grid.texts.emptyCatalogSubtitle
    }
    Column {
        objectName: "catalogLoading"
        visible: grid.block === "loading"
        anchors.top: rowsView.top
        anchors.topMargin: 70
        width: parent.width
        spacing: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: grid.texts.loadingSpoken
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: "transparent"
                border.width: 3
                border.color: Theme.lineSoft
            }
            Rectangle {
                // The spinner's dot runs over its ring.
                property bool overlaysByDesign: true
                width: 8
                height: 8
                radius: 4
                x: 10
                y: 0
                color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
            }
            RotationAnimation on rotation {
                running: grid.block === "loading"
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: grid.texts.loading
            font: Theme.font(13)
            color: Theme.ink3
        }
    }
    Column {
        objectName: "catalogFailed"
        visible: grid.block === "failed"
        anchors.top: rowsView.top
        anchors.topMargin: 50
        width: parent.width
        spacing: 14
        EmptyStateView {
            width: parent.width
            icon: "box"
            iconColor: Theme.oklch(0.55, 0.15, 30)
            title: grid.texts.failedTitle
            subtitle: grid.texts.failedSubtitle
        }
        T.AbstractButton {
            objectName: "catalogRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 40
            implicitWidth: retryRow.implicitWidth + 32
            onClicked: grid.retry()
            background: Rectangle {
                radius: 8
                color: Theme.surface
                border.color: Theme.line
                border.width: 1
            }
            contentItem: Item {
                Row {
                    id: retryRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: 15
                        color: Theme.ink2
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: grid.texts.retry
                        font: Theme.font(13.5, Font.DemiBold)
                        color: Theme.ink2
                    }
                }
            }
        }
    }

    // The editor's cover exists only while a product is being edited. It covers the whole
    // screen, not only the grid: it lies in the cover layer of the nearest ancestor that offers
    // one (the main shell's, under its toasts), else over the window's content.
    Loader {
        objectName: "catalogEditorCover"
        parent: grid.editorOpen ? root.coverLayer() : root
        anchors.fill: parent
        z: 1
        LayoutMirroring.enabled: root.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        active: grid.editorOpen
        sourceComponent: ProductEditor {
            open: true
            context: root.context
            productId: grid.editingProductId
            onDismissed: grid.closeEditor()
        }
    }

    function coverLayer() {
        for (let item = root.parent; item; item = item.parent) {
            if (item.coverLayer)
                return item.coverLayer;
        }
        return root.Window.contentItem ? root.Window.contentItem : root;
    }
}
