import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Catalog
import Dz.Order

// One line of the cart: the picture, the name with the price button, pack and note button,
// the line's stock source, the line total over the stepper, and the note under it. A product
// that left the catalogue shows its id and no price unless the line has one of its own.
Item {
    id: row
    required property QtObject context
    required property int index
    required property CartPaneModel paneModel
    required property string productId
    required property bool inCatalog
    required property string name
    required property string pack
    required property string imagePath
    required property string category
    required property string abbr
    required property real qty
    required property bool showPrice
    required property bool lowered
    required property string catalogPriceText
    required property string priceText
    required property bool showLineTotal
    required property string lineTotalText
    required property string priceA11y
    required property string note
    required property bool hasNote
    required property string noteA11y
    required property bool noteOpen
    required property bool noteGaugeVisible
    required property real noteGaugeValue
    required property bool showSourceControl
    required property bool ownSource
    required property string sourceChipText
    // The pane's scroller around the line: the open note is kept in view there as it grows.
    property Flickable scroller: null

    readonly property color accentText: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)

    objectName: "cartLine_" + productId
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        x: 16
        y: 10
        width: row.width - 32
        spacing: 6

        RowLayout {
            width: parent.width
            spacing: 11

            // Picture: the product's thumbnail, or the inbox for a product not in the catalogue.
            Item {
                objectName: "lineThumb"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                ProductThumb {
                    visible: row.inCatalog
                    context: row.context
                    productId: row.productId
                    imagePath: row.imagePath
                    category: row.category
                    abbr: row.abbr
                    name: row.name
                    pack: row.pack
                    size: 40
                    radius: 4
                }
                Rectangle {
                    visible: !row.inCatalog
                    anchors.fill: parent
                    radius: 4
                    color: Theme.sunken
                    Icon {
                        anchors.centerIn: parent
                        name: "inbox"
                        size: 16
                        color: Theme.ink4
                    }
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.minimumWidth: 60
                spacing: 5

                // The name whole: where the line total leaves the column too narrow for it, it
                // goes on over more lines, broken between its words.
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "lineName"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: row.name
                    font: Theme.font(13, Font.DemiBold)
                    color: Theme.ink
                }
                // The price button, the pack, the note button and the line's stock source, 7
                // apart, on as many lines as the column needs: they never run past it into the line total and the stepper.
                // A price too wide for the column puts its currency under its number; a pack
                // too wide for it is cut at its tail.
                Flow {
                    id: chips
                    objectName: "lineChips"
                    width: parent.width
                    spacing: 7
                    // The height the pieces of a line of the flow share, centred on it.
                    readonly property real chipHeight: row.inCatalog ? priceButton.implicitHeight : 22

                    // Price button (catalogue products).
                    T.AbstractButton {
                        id: priceButton
                        objectName: "linePrice_" + row.productId
                        visible: row.inCatalog
                        // Beside: the struck price, the price, the icon and the gaps and insets.
                        readonly property real besideWidth: (row.lowered ? struck.implicitWidth + 5 : 0)
                                                            + priceText.besideWidth + 5 + 10 + 18
                        readonly property bool stacked: besideWidth > chips.width
                        // Stacked and still too wide with the struck price beside it: the struck
                        // price goes above the price, so nothing runs past the button's border.
                        readonly property bool struckAbove: row.lowered && stacked
                            && struck.implicitWidth + 5 + Math.max(priceText.numberWidth,
                                                                   priceText.currencyWidth)
                               + 5 + 10 + 18 > chips.width
                        width: Math.min(implicitWidth, chips.width)
                        implicitWidth: priceRow.implicitWidth + 18
                        // Three rows (struck price, price, currency) keep the height of two as
                        // nearly as they can: the cart at 820 points holds two whole lines.
                        implicitHeight: priceRow.implicitHeight + (struckAbove ? 4 : 10)
                        Accessible.name: row.priceA11y
                        onClicked: row.paneModel.openPriceEdit(row.productId)
                        background: Rectangle {
                            radius: 7
                            color: Theme.surface
                            border.width: 1
                            border.color: row.lowered ? Theme.accentTint(0.82, 0.085, Theme.accentMoveMode)
                                                      : Theme.line
                        }
                        contentItem: Item {
                            Row {
                                id: priceRow
                                anchors.centerIn: parent
                                spacing: 5
                                Grid {
                                    anchors.verticalCenter: parent.verticalCenter
                                    columns: priceButton.struckAbove ? 1 : 2
                                    rowSpacing: 0
                                    columnSpacing: 5
                                    verticalItemAlignment: Grid.AlignVCenter
                                    Num {
                                        id: struck
                                        objectName: "lineStruckPrice"
                                        visible: row.lowered
                                        text: row.catalogPriceText
                                        font: { const f = Theme.font(10.5); f.strikeout = true; return f; }
                                        color: Theme.ink4
                                    }
                                    StyledMoney {
                                        id: priceText
                                        objectName: "linePriceText"
                                        number: row.priceText
                                        currency: row.paneModel.currency
                                        stacked: priceButton.stacked
                                        font: Theme.font(12, row.lowered ? Font.Bold : Font.DemiBold)
                                        color: row.lowered ? row.accentText : Theme.ink
                                    }
                                }
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "edit"
                                    size: 10
                                    color: Theme.ink3
                                }
                            }
                        }
                    }
                    // The own price of a line whose product left the catalogue.
                    StyledMoney {
                        objectName: "lineOwnPrice"
                        visible: !row.inCatalog && row.showPrice
                        height: Math.max(implicitHeight, chips.chipHeight)
                        stacked: besideWidth > chips.width
                        number: row.priceText
                        currency: row.paneModel.currency
                        font: Theme.font(12, Font.DemiBold)
                        color: Theme.ink
                    }
                    Text {
                        objectName: "linePack_" + row.productId
                        // The pack is one line, cut at its tail where the column is narrower.
                        property bool mayElide: true
                        visible: text !== ""
                        width: Math.min(implicitWidth, chips.width)
                        height: chips.chipHeight
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: row.inCatalog ? ViewKit.readingOrder(row.pack, row.LayoutMirroring.enabled)
                                            : row.productId
                        font: Theme.font(11)
                        color: Theme.ink3
                    }
                    T.AbstractButton {
                        objectName: "lineNoteButton_" + row.productId
                        implicitWidth: 22
                        implicitHeight: chips.chipHeight
                        Accessible.name: row.noteA11y
                        onClicked: row.paneModel.toggleNote(row.productId)
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                name: "note"
                                size: 12
                                color: row.hasNote ? row.accentText : Theme.ink3
                            }
                        }
                    }
                    // The line's stock source.
                    T.AbstractButton {
                        objectName: "lineChangeSource_" + row.productId
                        visible: row.showSourceControl && !row.ownSource
                        implicitWidth: changeLabel.implicitWidth
                        implicitHeight: Math.max(changeLabel.implicitHeight + 4, chips.chipHeight)
                        onClicked: row.paneModel.openLineSource(row.productId)
                        contentItem: Text {
                            id: changeLabel
                            verticalAlignment: Text.AlignVCenter
                            text: OrderTexts.changeSource
                            font: Theme.font(10.5, Font.DemiBold)
                            color: Theme.ink3
                        }
                    }
                    Rectangle {
                        objectName: "lineSourceChip_" + row.productId
                        visible: row.showSourceControl && row.ownSource
                        implicitWidth: chipRow.implicitWidth + 16
                        implicitHeight: chipRow.implicitHeight + 6
                        width: Math.min(implicitWidth, chips.width)
                        height: Math.max(implicitHeight, chips.chipHeight)
                        radius: height / 2
                        color: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                objectName: "lineSourceChipText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.sourceChipText
                                font: Theme.font(10.5, Font.DemiBold)
                                color: row.accentText
                            }
                            T.AbstractButton {
                                objectName: "lineSourceClear_" + row.productId
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: 16
                                implicitHeight: 16
                                onClicked: row.paneModel.clearLineSource(row.productId)
                                contentItem: Item {
                                    Icon {
                                        anchors.centerIn: parent
                                        name: "x"
                                        size: 11
                                        color: Theme.ink3
                                    }
                                }
                            }
                        }
                    }
                }

            }

            Column {
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
                Num {
                    objectName: "lineTotal"
                    visible: row.showLineTotal
                    anchors.right: parent.right
                    text: row.lineTotalText
                    font: Theme.font(13.5, Font.Bold)
                    color: Theme.ink
                }
                Stepper {
                    objectName: "lineStepper_" + row.productId
                    // The column's trailing edge, under the line total, as the total stands.
                    property bool trailsByDesign: true
                    anchors.right: parent.right
                    qty: row.qty
                    large: false
                    onChangeRequested: (qty) => row.paneModel.setQty(row.productId, qty)
                }
            }
        }

        // The line's note.
        Column {
            x: row.LayoutMirroring.enabled ? 0 : 51
            width: parent.width - 51
            spacing: 4
            visible: row.noteOpen || row.hasNote
            NoteField {
                objectName: "lineNoteField"
                visible: row.noteOpen
                width: parent.width
                horizontalPadding: 10
                verticalPadding: 7
                font: Theme.font(12.5)
                placeholder: OrderTexts.lineNotePlaceholder
                text: row.note
                scroller: row.scroller
                onTextEdited: (text) => row.paneModel.setLineNote(row.productId, text)
            }
            Gauge {
                objectName: "lineNoteGauge"
                visible: row.noteOpen && row.noteGaugeVisible
                width: parent.width
                value: row.noteGaugeValue
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "lineNoteText"
                visible: !row.noteOpen && row.hasNote
                width: parent.width
                elide: Text.ElideRight
                text: row.note
                font: Theme.font(11.5)
                color: Theme.ink3
            }
        }
    }
}
