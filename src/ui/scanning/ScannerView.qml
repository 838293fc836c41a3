import QtQuick
import Dz.Kit
import Dz.Catalog
import Dz.Scanning

// The barcode scanner: the camera runs continuously and each code read adds one unit of its
// product (to the active customer's cart, or through productAdded when `addsToHost`), named on
// a card at the bottom; a code no product carries opens the not-found sheet.
//
//   required context: QtObject   the AppContext
//   shopId: string               the customer whose order is built ("" for a new order)
//   addsToHost: bool             the host adds the products itself (productAdded)
//   camera: QtObject             the camera backend (null: the device's cameras)
//   signal closeRequested()      the close button: the host clears its flag
//   signal productAdded(string productId)
Rectangle {
    id: root
    objectName: "scannerView"
    required property QtObject context
    property string shopId
    property bool addsToHost: false
    property QtObject camera: null
    signal closeRequested()
    signal productAdded(string productId)

    color: Qt.rgba(0.04, 0.04, 0.04, 1)
    onVisibleChanged: if (visible) scanner.reprobe()

    // The scanner's model, by a name no child's property hides.
    readonly property QtObject scannerModel: scanner

    ScannerModel {
        id: scanner
        objectName: "scannerModel"
        context: root.context
        shopId: root.shopId
        addsToHost: root.addsToHost
        camera: root.camera
        onProductAdded: id => root.productAdded(id)
    }

    Item {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 64
        Text {
            objectName: "scannerTitle"
            horizontalAlignment: Text.AlignLeft
            anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 18
                      right: close.left; rightMargin: 12 }
            text: scanner.title
            elide: Text.ElideRight
            font: Theme.font(15, Font.Bold)
            color: "white"
        }
        Rectangle {
            id: close
            objectName: "scannerClose"
            anchors { verticalCenter: parent.verticalCenter; right: parent.right; rightMargin: 18 }
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(1, 1, 1, 0.12)
            Icon { anchors.centerIn: parent; name: "x"; size: 22; color: "white" }
            MouseArea { anchors.fill: parent; onClicked: root.closeRequested() }
        }
    }

    Item {
        id: cameraArea
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true

        Loader {
            anchors.fill: parent
            active: scanner.availability === 0
            sourceComponent: Item {
                BarcodeCameraView {
                    anchors.fill: parent
                    camera: root.camera
                    onScanned: code => scanner.handleScannedCode(code)
                }
                Item {
                    objectName: "viewfinder"
                    anchors.centerIn: parent
                    width: 320
                    height: 200
                    LayoutMirroring.enabled: false
                    Repeater {
                        model: [Qt.point(19, 19), Qt.point(301, 19), Qt.point(301, 181), Qt.point(19, 181)]
                        ViewfinderMark {
                            required property point modelData
                            required property int index
                            x: modelData.x - 19
                            y: modelData.y - 19
                            rotation: index * 90
                        }
                    }
                }
                Rectangle {
                    objectName: "aimHint"
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom
                              bottomMargin: scanner.hintBottomMargin }
                    width: hint.implicitWidth + 28
                    height: hint.implicitHeight + 16
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.4)
                    Behavior on anchors.bottomMargin { NumberAnimation { duration: 250 } }
                    Text {
                        id: hint
                        anchors.centerIn: parent
                        text: scanner.hint
                        font: Theme.font(13)
                        color: Qt.rgba(1, 1, 1, 0.8)
                    }
                }
            }
        }
        UnavailableBackdrop {
            objectName: "unavailableBackdrop"
            anchors.fill: parent
            visible: scanner.availability !== 0
            ScannerUnavailableView {
                objectName: "unavailableView"
                anchors.fill: parent
                availability: scanner.availability
                camera: root.camera
                onManualSubmitted: code => scanner.handleScannedCode(code)
            }
        }

        // The confirmation card: moves in from the bottom edge with a fade.
        CardShadow {
            target: card
            offset: 10
            strength: 0.3
            opacity: card.opacity
            visible: card.visible
        }
        Rectangle {
            id: card
            objectName: "confirmationCard"
            anchors { left: parent.left; right: parent.right; leftMargin: 24; rightMargin: 24 }
            y: scanner.cardShown ? parent.height - height - 28 : parent.height
            opacity: scanner.cardShown ? 1 : 0
            visible: opacity > 0
            height: cardRow.implicitHeight + 28
            radius: 9
            color: "white"
            Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            Behavior on opacity { NumberAnimation { duration: 250 } }

            // The thumbnail, then the name, the brand with the price and the code, then the
            // confirmation at the trailing edge. Where the confirmation beside the texts would
            // leave the price no room (a narrow window, a long amount), it stands under them.
            Item {
                id: cardRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                          margins: 14 }
                readonly property real spacing: 12
                readonly property bool addedBelow: width - 48 - 2 * spacing - added.implicitWidth
                    < Math.ceil(priceMetrics.advanceWidth)
                implicitHeight: Math.max(48, texts.implicitHeight
                    + (addedBelow ? 8 + added.implicitHeight : 0), added.implicitHeight)
                TextMetrics {
                    id: priceMetrics
                    font: foundPrice.font
                    text: foundPrice.text
                }
                ProductThumb {
                    id: thumb
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    context: root.context
                    productId: scanner.foundId
                    imagePath: scanner.foundImagePath
                    category: scanner.foundCategory
                    abbr: scanner.foundAbbr
                    name: scanner.foundName
                    pack: scanner.foundPack
                    size: 48
                    radius: 6
                }
                Column {
                    id: texts
                    anchors.left: thumb.right
                    anchors.leftMargin: cardRow.spacing
                    width: cardRow.width - 48 - cardRow.spacing
                        - (cardRow.addedBelow ? 0 : added.implicitWidth + cardRow.spacing)
                    y: cardRow.addedBelow ? 0 : (cardRow.height - height) / 2
                    spacing: 2
                    Text {
                        objectName: "foundName"
                        horizontalAlignment: Text.AlignLeft
                        width: parent.width
                        text: scanner.foundName
                        // The whole name wraps: its size, brand and pack tell products apart.
                        wrapMode: Text.Wrap
                        font: Theme.font(14, Font.Bold)
                        color: Theme.oklch(0.18, 0.008, 80)
                    }
                    // The brand and " · ", cut short where the price needs the room, then the
                    // price whole.
                    Row {
                        objectName: "foundDetail"
                        width: parent.width
                        Text {
                            objectName: "foundBrand"
                            property bool mayElide: true
                            width: Math.min(implicitWidth, Math.max(0, parent.width - foundPrice.implicitWidth))
                            // In the layout's reading order, so that " · " stands between
                            // the brand and the price in either direction.
                            text: ViewKit.readingOrder(scanner.foundBrandPart,
                                                       cardRow.LayoutMirroring.enabled)
                            elide: Text.ElideRight
                            font: Theme.font(12)
                            color: Theme.oklch(0.50, 0.013, 80)
                        }
                        Text {
                            id: foundPrice
                            objectName: "foundPrice"
                            text: scanner.foundPrice
                            font: Theme.font(12)
                            color: Theme.oklch(0.50, 0.013, 80)
                        }
                    }
                    Text {
                        objectName: "foundBarcode"
                        width: parent.width
                        text: scanner.foundBarcode
                        LayoutMirroring.enabled: false
                        // The code reads left to right, at the leading edge like the name above it.
                        horizontalAlignment: cardRow.LayoutMirroring.enabled ? Text.AlignRight : Text.AlignLeft
                        font.family: "IBM Plex Mono"
                        font.pixelSize: 11  // 10.5, rounded: Qt 6.4 draws no fractional sizes
                        color: Theme.oklch(0.62, 0.012, 80)
                    }
                }
                Row {
                    id: added
                    // From the leading edge: past the thumbnail under the texts, else at the end.
                    readonly property real leadingOffset: cardRow.addedBelow
                        ? 48 + cardRow.spacing : cardRow.width - implicitWidth
                    x: cardRow.LayoutMirroring.enabled ? cardRow.width - leadingOffset - implicitWidth
                                                       : leadingOffset
                    y: cardRow.addedBelow ? texts.height + 8 : (cardRow.height - height) / 2
                    spacing: 6
                    Icon { name: "checkCircle"; size: 18; color: Theme.oklch(0.50, 0.10, 145) }
                    Text {
                        objectName: "addedText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: scanner.addedText
                        font: Theme.font(13, Font.DemiBold)
                        color: Theme.oklch(0.50, 0.10, 145)
                    }
                }
            }
        }
    }

    BottomSheet {
        objectName: "notFoundSheet"
        anchors.fill: parent
        open: scanner.notFoundOpen
        onDismissRequested: scanner.closeNotFound()
        // The sheet has a `scanner` property of its own, which would hide the model's id here.
        ScannedProductNotFoundSheet {
            context: root.context
            barcode: root.scannerModel.notFoundCode
            scanner: root.scannerModel
            onDismissRequested: root.scannerModel.closeNotFound()
        }
    }
}
