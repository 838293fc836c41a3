import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Catalog

// One product of the catalogue: the square picture with its pack, quantity and edit badges,
// the name, the stock chips per location (which open the stock-by-location sheet), the host's
// extra content, and the price with the add button or the stepper. It holds no business data.
//
// QML API (hosts: CatalogGrid; the van transfer screen and the scanner through the grid):
//   required property QtObject context    the AppContext
//   property string productId             the product shown
//   property real qty                     its quantity in the host's list; below 1: not in it
//   property real boundStock              stock of the source location, shown on its chip
//   property string sourceLocationId      the location sales or transfers draw from
//   property bool editable                show the edit button (selling)
//   property Component cardExtra          extra content under the chips, created with a
//                                         `productId` property; none by default
//   signal qtyRequested(real qty)         the add button (1) or the stepper's request
//   signal editRequested()                the edit button
Item {
    id: root
    required property QtObject context
    property string productId
    property real qty: 0
    property real boundStock: 0
    property string sourceLocationId
    property bool editable: false
    property Component cardExtra: null
    signal qtyRequested(real qty)
    signal editRequested()

    readonly property bool mirrored: LayoutMirroring.enabled

    // Settles an entry being typed into the stepper, for the product shown now (the host calls
    // it before the card takes another product).
    function settleEntry() {
        stepper.settle();
    }
    // Whatever was typed for the product before reaches no other one.
    onProductIdChanged: stepper.release()

    implicitWidth: 180
    implicitHeight: picture.height + info.implicitHeight + 20

    ProductCardModel {
        id: card
        context: root.context
        productId: root.productId
        qty: root.qty
        boundStock: root.boundStock
        sourceLocationId: root.sourceLocationId
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        color: Theme.surface
    }

    ProductImageView {
        id: picture
        width: root.width
        height: root.width
        context: root.context
        productId: root.productId
        imagePath: card.imagePath
        category: card.category
        abbr: card.abbr
        name: card.name
        abbrSize: 34
        radius: 10
        roundBottom: false

        // Pack, bottom leading corner.
        Rectangle {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: packText.implicitWidth + 16
            height: packText.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.5)
            Text {
                id: packText
                objectName: "cardPack"
                anchors.centerIn: parent
                text: ViewKit.readingOrder(card.pack, root.mirrored)
                font: Theme.font(11, Font.Bold)
                color: "white"
            }
        }
        // Quantity, top trailing corner.
        Rectangle {
            objectName: "cardQtyBadge"
            visible: card.inCart
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            width: Math.max(26, badgeText.implicitWidth + 10)
            height: 26
            radius: 13
            color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
            Num {
                id: badgeText
                anchors.centerIn: parent
                text: card.qtyBadge
                font: Theme.font(13, Font.Bold)
                color: "white"
            }
        }
        // Edit, top leading corner.
        T.AbstractButton {
            objectName: "cardEdit_" + root.productId
            visible: root.editable
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 8
            width: 30
            height: 30
            Accessible.name: card.editLabel
            onClicked: root.editRequested()
            background: Rectangle {
                radius: 15
                color: Qt.rgba(1, 1, 1, 0.75)
                border.color: Theme.line
                border.width: 0.5
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "edit"
                    size: 13
                    color: Theme.ink2
                }
            }
        }
    }

    ColumnLayout {
        id: info
        anchors.top: picture.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 8

        Text {
            objectName: "cardName"
            Layout.fillWidth: true
            // Two lines' room (two line spacings), however many the name takes.
            Layout.preferredHeight: twoLines.implicitHeight
            // A name longer than two lines elides, as designed.
            property bool mayElide: true
            text: card.name
            font: Theme.font(13, Font.DemiBold)
            color: Theme.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignTop
            // Two lines of this font, as the name's own layout spaces them.
            Text {
                id: twoLines
                visible: false
                text: "\n"
                font: parent.font
            }
        }

        T.AbstractButton {
            objectName: "cardChips"
            Layout.fillWidth: true
            implicitHeight: chipFlow.implicitHeight
            Accessible.name: card.stockLabel
            Accessible.description: card.stockHint
            onClicked: {
                sheetLoader.productId = root.productId;
                sheetLoader.active = true;
                sheetLoader.shown = true;
            }
            contentItem: FlowRow {
                id: chipFlow
                spacing: 6
                layoutDirection: root.mirrored ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: card.chips
                    Rectangle {
                        id: chip
                        required property string label
                        required property string chipStyle
                        implicitWidth: chipLabel.implicitWidth + 14
                        implicitHeight: 22
                        radius: 11
                        color: chipStyle === "sourceStocked" ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                             : chipStyle === "otherStocked" ? Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                             : Theme.dangerSoft
                        border.width: chipStyle === "sourceEmpty" ? 1 : 0
                        border.color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                        Text {
                            id: chipLabel
                            anchors.centerIn: parent
                            text: chip.label
                            font: Theme.font(10.5, Font.DemiBold)
                            color: chip.chipStyle === "sourceStocked" ? Theme.onAccent
                                 : chip.chipStyle === "otherStocked" ? Theme.accentTint(0.36, 0.075, Theme.accentMoveMode)
                                 : Theme.danger
                        }
                    }
                }
                Rectangle {
                    objectName: "cardMoreChip"
                    visible: card.moreText !== ""
                    implicitWidth: moreLabel.implicitWidth + 14
                    implicitHeight: 22
                    radius: 11
                    color: Theme.surface3
                    Text {
                        id: moreLabel
                        anchors.centerIn: parent
                        text: card.moreText
                        font: Theme.font(10.5, Font.DemiBold)
                        color: Theme.ink3
                    }
                }
            }
        }

        Loader {
            Layout.fillWidth: true
            active: root.cardExtra !== null
            visible: active
            sourceComponent: root.cardExtra
            onLoaded: {
                if (item.hasOwnProperty("productId"))
                    item.productId = Qt.binding(() => root.productId);
            }
        }

        GridLayout {
            id: priceRow
            Layout.fillWidth: true
            columnSpacing: 6
            rowSpacing: 6
            // The price beside the add button or the stepper while it fits there at the smallest
            // scale (on two lines if need be); above it otherwise (the button or stepper then at
            // the trailing edge of a line of its own), so that a long price is never cut.
            readonly property real controlWidth: card.inCart ? stepper.implicitWidth : 40
            readonly property bool priceBeside:
                cardPrice.narrowest * 0.8 <= width - controlWidth - columnSpacing
            columns: priceBeside ? 2 : 1
            // The price in bold with its currency small and muted (one amount, read left to
            // right), then " / <pack>" small and muted in the layout's reading order, on one
            // line at the leading edge. It shrinks to 0.8 of its size at most to fit; past that
            // the line breaks after the number, and the currency and the pack stand under it in
            // one small text: the price stays whole, and its currency and pack are kept.
            Item {
                id: cardPrice
                objectName: "cardPrice"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                implicitHeight: priceLine.height
                clip: true
                readonly property real numberWidth: Math.ceil(numberMetrics.advanceWidth)
                readonly property real lineWidth: Math.ceil(numberMetrics.advanceWidth
                                                            + currencyMetrics.advanceWidth
                                                            + packMetrics.advanceWidth)
                readonly property real unitLineWidth: Math.ceil(unitLineMetrics.advanceWidth)
                // The narrowest the price can stand: the number over the currency and the pack.
                readonly property real narrowest: Math.max(numberWidth, unitLineWidth)
                // The whole line fits at the smallest scale.
                readonly property bool oneLine: lineWidth * 0.8 <= width
                // Below 0.8 only where the number alone would not fit even on a line of its own.
                readonly property real fit: Math.min(
                    Math.max(0.8, Math.min(1, width / Math.max(1, oneLine ? lineWidth : narrowest))),
                    width / Math.max(1, numberWidth))
                TextMetrics {
                    id: numberMetrics
                    font: priceAmount.font
                    text: card.priceText
                }
                TextMetrics {
                    id: currencyMetrics
                    font: priceAmount.currencyFont
                    text: card.priceCurrencyText
                }
                TextMetrics {
                    id: packMetrics
                    font: priceUnit.font
                    text: priceUnit.packLine
                }
                TextMetrics {
                    id: unitLineMetrics
                    font: priceUnit.font
                    text: priceUnit.unitLineText
                }
                // One line: the amount, then the pack on its baseline. Two lines: the number,
                // then the currency and the pack under it. Both at the leading edge.
                Item {
                    id: priceLine
                    readonly property bool mirrored: root.mirrored
                    x: mirrored ? cardPrice.width - width : 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: cardPrice.oneLine ? priceAmount.width + priceUnit.width
                                             : Math.max(priceAmount.width, priceUnit.width)
                    height: cardPrice.oneLine ? priceAmount.height
                                              : priceAmount.height + priceUnit.height
                    scale: cardPrice.fit
                    transformOrigin: mirrored ? Item.Right : Item.Left
                    StyledMoney {
                        id: priceAmount
                        objectName: "cardPriceAmount"
                        x: priceLine.mirrored ? priceLine.width - width : 0
                        number: card.priceText
                        currency: cardPrice.oneLine ? card.currency : ""
                        font: Theme.font(16, Font.Bold)
                        color: Theme.ink
                        currencyFont: Theme.font(10, Font.Medium)
                    }
                    Text {
                        id: priceUnit
                        objectName: "cardPriceUnit"
                        readonly property string packLine:
                            ViewKit.readingOrder(card.priceUnitText, root.mirrored)
                        readonly property string unitLineText:
                            ViewKit.readingOrder(card.priceCurrencyUnitText, root.mirrored)
                        x: priceLine.mirrored
                           ? priceLine.width - width - (cardPrice.oneLine ? priceAmount.width : 0)
                           : (cardPrice.oneLine ? priceAmount.width : 0)
                        y: cardPrice.oneLine ? priceAmount.baselineOffset - baselineOffset
                                             : priceAmount.height
                        // Two lines still too wide (a very long pack) break between its words.
                        width: cardPrice.oneLine
                               ? Math.ceil(packMetrics.advanceWidth)
                               : Math.min(cardPrice.unitLineWidth, cardPrice.width / cardPrice.fit)
                        wrapMode: cardPrice.oneLine ? Text.NoWrap : Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: cardPrice.oneLine ? packLine : unitLineText
                        font: Theme.font(10, Font.Medium)
                        color: Theme.ink3
                    }
                }
            }
            T.AbstractButton {
                objectName: "cardAdd_" + root.productId
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                visible: !card.inCart
                implicitWidth: 40
                implicitHeight: 36
                Accessible.name: card.addLabel
                onClicked: root.qtyRequested(1)
                background: Rectangle {
                    radius: 6
                    color: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "plus"
                        size: 18
                        weight: Font.DemiBold
                        color: Theme.accentTint(0.36, 0.075, Theme.accentMoveMode)
                    }
                }
            }
            Stepper {
                id: stepper
                objectName: "cardStepper_" + root.productId
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                visible: card.inCart
                qty: root.qty
                onChangeRequested: (qty) => root.qtyRequested(qty)
            }
        }
    }

    // The border marks membership of the host's list.
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: card.inCart ? 1.5 : 1
        border.color: card.inCart ? Theme.accentTint(0.82, 0.085, Theme.accentMoveMode) : Theme.line
    }

    // The stock-by-location sheet exists only while it is up: a card that takes another
    // product (a keystroke in the search) then has no hidden sheet rows to rebuild. It reads
    // the product it was opened for through a model of its own, so it stays with that product
    // when the card takes another one meanwhile (a sync moving the row).
    Loader {
        id: sheetLoader
        property string productId
        property bool shown: false
        active: false
        sourceComponent: AvailabilityBreakdownSheet {
            open: sheetLoader.shown
            title: sheetCard.name
            rows: sheetCard.breakdown
            closeText: sheetCard.closeText
            rightToLeft: root.mirrored
            onCloseRequested: sheetLoader.shown = false
            // Let go of the sheet once it is down, after the signal has returned.
            onGone: Qt.callLater(() => { if (!sheetLoader.shown) sheetLoader.active = false; })
            readonly property ProductCardModel cardModel: ProductCardModel {
                id: sheetCard
                context: root.context
                productId: sheetLoader.productId
                sourceLocationId: root.sourceLocationId
            }
        }
    }
}
