import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// "تغيير السعر": the unit price of one cart line. Reference tiles (catalogue price, the
// customer's last sale price, the minimum), the new price with the refusal or rounding line
// under it, save, and the reset to the catalogue price when the line has its own price. Laid
// out right to left whatever the application's direction.
Rectangle {
    id: sheet
    objectName: "priceEditSheet"
    required property QtObject context
    property QtObject backend: null
    property string productId
    signal dismissRequested()

    readonly property alias model: price
    readonly property int sheetHeight: price.sheetHeight
    // The blank under the last row, which a sheet too short for it cuts before it scrolls.
    readonly property real endMargin: 20
    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)

    // What the rows lay out, the margins once; the host's sheet stands at `sheetHeight` where
    // the window has the room.
    implicitHeight: rows.implicitHeight + rows.y + endMargin
    color: Theme.surface
    // Right to left whatever the direction around it: the host lays the sheet over the window's
    // content, where no mirroring is inherited.
    readonly property bool alwaysRightToLeft: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    PriceSheetModel {
        id: price
        objectName: "priceSheetModel"
        context: sheet.context
        backend: sheet.backend
        productId: sheet.productId
        onDismissRequested: sheet.dismissRequested()
    }

    // At its own height: the blank the sheet has under it stays under it.
    ColumnLayout {
        id: rows
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: OrderTexts.changePrice
                    font: Theme.font(17, Font.Bold)
                    color: Theme.ink
                }
                Text {
                    objectName: "priceProductName"
                    width: parent.width
                    elide: Text.ElideRight
                    text: price.productName
                    font: Theme.font(12.5)
                    color: Theme.ink3
                }
            }
            T.AbstractButton {
                objectName: "priceClose"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 32
                implicitHeight: 32
                onClicked: sheet.dismissRequested()
                background: Rectangle {
                    radius: 16
                    color: Theme.sunken
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "x"
                        size: 15
                        color: Theme.ink3
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 10
            Repeater {
                model: [
                    { key: "list", shown: true, label: OrderTexts.listPrice, amount: price.listPriceText,
                      tile: Theme.sunken, ink: Theme.ink, labelInk: Theme.ink3 },
                    { key: "last", shown: price.hasLastSalePrice, label: OrderTexts.lastSalePrice,
                      amount: price.lastSalePriceText, tile: Theme.infoSoft, ink: Theme.info,
                      labelInk: Qt.rgba(Theme.info.r, Theme.info.g, Theme.info.b, 0.85) },
                    { key: "min", shown: price.hasMinPrice, label: OrderTexts.minPrice,
                      amount: price.minPriceText, tile: Theme.warnSoft, ink: Theme.warnInk,
                      labelInk: Qt.rgba(Theme.warnInk.r, Theme.warnInk.g, Theme.warnInk.b, 0.85) }
                ]
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    objectName: "priceTile_" + modelData.key
                    visible: modelData.shown
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: tileColumn.implicitHeight + 22
                    radius: 10
                    color: modelData.tile
                    Column {
                        id: tileColumn
                        x: 13
                        y: 11
                        width: parent.width - 26
                        spacing: 3
                        Text {
                            width: parent.width
                            text: tile.modelData.label
                            font: Theme.font(11, Font.DemiBold)
                            color: tile.modelData.labelInk
                        }
                        // A long amount stays whole inside its tile: its currency goes under
                        // the number, and a number wider than the tile comes down in size.
                        TextMetrics {
                            id: tileNumber
                            font: Theme.font(16, Font.Bold)
                            text: tile.modelData.amount
                        }
                        StyledMoney {
                            objectName: "tileAmount"
                            anchors.left: parent.left
                            number: tile.modelData.amount
                            currency: price.currency
                            stacked: besideWidth > tileColumn.width
                            font: tileNumber.advanceWidth > tileColumn.width && tileColumn.width > 0
                                  ? Theme.font(Math.max(9, Math.floor(16 * tileColumn.width / tileNumber.advanceWidth)), Font.Bold)
                                  : Theme.font(16, Font.Bold)
                            color: tile.modelData.ink
                            currencyFont: Theme.font(12)
                            currencyColor: Qt.rgba(tile.modelData.ink.r, tile.modelData.ink.g, tile.modelData.ink.b, 0.7)
                        }
                    }
                }
            }
        }

        Text {
            Layout.topMargin: 18
            Layout.bottomMargin: 7
            text: OrderTexts.newPrice
            font: Theme.font(12, Font.DemiBold)
            color: Theme.ink2
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 52
                radius: 10
                border.width: 1.5
                color: price.messageIsRefusal ? Theme.dangerSoft : Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                border.color: price.messageIsRefusal ? Theme.danger : sheet.accent
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 8
                    UIKitTextField {
                        id: field
                        objectName: "priceField"
                        Layout.fillWidth: true
                        keyboard: Qt.ImhFormattedNumbersOnly
                        autofocus: true
                        // The leading edge, drawn on the right in this right-to-left sheet.
                        alignment: Text.AlignLeft
                        font: Theme.font(20)
                        placeholder: price.currentPriceText
                        text: price.text
                        onTextEdited: (text) => price.text = text
                    }
                    Text {
                        text: price.currency
                        font: Theme.font(15)
                        color: Theme.ink3
                    }
                }
            }
            T.AbstractButton {
                objectName: "priceSave"
                implicitWidth: 92
                implicitHeight: 52
                enabled: price.canSave
                onClicked: price.save()
                background: Rectangle {
                    radius: 10
                    color: price.canSave ? sheet.accent : Theme.surface3
                }
                contentItem: Text {
                    text: OrderTexts.save
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.font(15, Font.Bold)
                    color: price.canSave ? Theme.onAccent : Theme.ink5
                }
            }
        }

        Row {
            Layout.topMargin: 9
            Layout.fillWidth: true
            spacing: 5
            visible: price.messageText !== ""
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: price.messageIcon || "tag"
                size: 13
                color: price.messageIsRefusal ? Theme.danger : Theme.ink3
            }
            Text {
                objectName: "priceMessage"
                anchors.verticalCenter: parent.verticalCenter
                text: price.messageText
                font: Theme.font(11.5)
                color: price.messageIsRefusal ? Theme.danger : Theme.ink3
            }
        }

        T.AbstractButton {
            objectName: "priceReset"
            visible: price.hasOverride
            Layout.fillWidth: true
            Layout.topMargin: 14
            implicitHeight: resetRow.implicitHeight + 22
            onClicked: price.reset()
            contentItem: Item {
                Row {
                    id: resetRow
                    anchors.centerIn: parent
                    spacing: 5
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: 13
                        color: Theme.ink3
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: OrderTexts.resetPrice
                        font: Theme.font(12.5, Font.DemiBold)
                        color: Theme.ink3
                    }
                }
            }
        }

    }
}
