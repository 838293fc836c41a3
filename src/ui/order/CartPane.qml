import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// The cart of the order being built: header, overdue banner, the cart's stock source, the
// lines and the footer, or the empty state; with the clear confirmation, the stock-shortage
// alert and the price and stock-source sheets. Everything it shows comes from CartPaneModel.
//
// QML API (hosts: the order workspace, the cart drawer):
//   required property QtObject context   the AppContext
//   property QtObject backend            a CartBackendRef; null: the active customer's cart
//   property bool showsSourceControls    the stock-source button, line controls and sheets
//   property string confirmTitle         the confirm button's title ("" for the default)
//   property bool hasClose               the header's close button
//   signal closeRequested(), confirmed(), selectCustomerRequested()
Rectangle {
    id: pane
    objectName: "cartPane"
    required property QtObject context
    property QtObject backend: null
    property bool showsSourceControls: false
    property string confirmTitle
    property bool hasClose: false
    signal closeRequested()
    signal confirmed()
    signal selectCustomerRequested()

    readonly property alias model: paneModel
    // Sheets and dialogs cover the whole window, keeping the pane's direction.
    readonly property Item overlayParent: pane.Window.contentItem ? pane.Window.contentItem : pane
    readonly property bool mirrored: pane.LayoutMirroring.enabled

    color: Theme.surface

    CartPaneModel {
        id: paneModel
        objectName: "cartPaneModel"
        context: pane.context
        backend: pane.backend
        showsSourceControls: pane.showsSourceControls
        confirmTitle: pane.confirmTitle
        hasClose: pane.hasClose
        onCloseRequested: pane.closeRequested()
        onConfirmed: pane.confirmed()
        onSelectCustomerRequested: pane.selectCustomerRequested()
    }

    // The line between the pane and the catalogue, on the pane's leading edge.
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 1
        color: Theme.lineSoft
        z: 1
    }

    // A pane shorter than 360 points (a phone held sideways, under the shell's header and
    // customer strip) tightens the gaps of its header and commit buttons and scrolls its draft
    // button with the footer's rows, so that its scroller keeps room for a whole line. Read from
    // the pane's own height, which nothing inside it changes.
    readonly property bool shortPane: height < 360

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CartHeader {
            id: cartHeader
            Layout.fillWidth: true
            model: paneModel
            tight: pane.shortPane
        }

        // Everything under the header scrolls as one: the banner, the source button, the lines
        // and the footer's rows. While they are shorter than the pane, the lines take the room
        // left, so the footer's rows stand at the bottom, right above the commit buttons.
        Flickable {
            id: body
            objectName: "cartBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: stack.height

            ColumnLayout {
                id: stack
                width: body.width
                height: Math.max(implicitHeight, body.height)
                spacing: 0

                // Overdue balance.
                Item {
                    objectName: "overdueBanner"
                    visible: paneModel.showBanner
                    Layout.fillWidth: true
                    implicitHeight: banner.implicitHeight + banner.y
                    Rectangle {
                        id: banner
                        x: 16
                        y: 12
                        width: parent.width - 32
                        implicitHeight: bannerRow.implicitHeight + 2 * bannerRow.y
                        radius: 6
                        color: Theme.warnSoft
                        Row {
                            id: bannerRow
                            x: 12
                            y: 10
                            width: parent.width - 24
                            spacing: 9
                            Icon {
                                name: "alert"
                                size: 17
                                color: Theme.warn
                            }
                            Text {
                                objectName: "overdueText"
                                horizontalAlignment: Text.AlignLeft
                                width: parent.width - 26
                                wrapMode: Text.Wrap
                                textFormat: Text.StyledText
                                // Styled text reads every space as a breaking one: the
                                // amount's no-break spaces go in as entities.
                                text: paneModel.bannerRefused
                                      ? OrderTexts.balanceRefused
                                      : OrderTexts.overduePrefix + "<b>\u200E"
                                        + paneModel.bannerAmountText.replace(/\u00A0/g, "&nbsp;")
                                        + "</b>"
                                font: Theme.font(12)
                                color: Theme.warnInk
                            }
                        }
                    }
                }

                // The cart's stock source.
                T.AbstractButton {
                    id: sourceButton
                    objectName: "cartSourceButton"
                    visible: paneModel.showSourceButton
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.topMargin: 10
                    implicitHeight: sourceRow.implicitHeight + 20
                    onClicked: paneModel.openSourcePicker()
                    background: Rectangle {
                        radius: 8
                        color: Theme.sunken
                    }
                    contentItem: Item {
                        RowLayout {
                            id: sourceRow
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 8
                            Icon {
                                name: "store"
                                size: 16
                                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                            }
                            Column {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: OrderTexts.sourceFrom
                                    font: Theme.font(10.5)
                                    color: Theme.ink3
                                }
                                Text {
                                    objectName: "cartSourceName"
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    text: paneModel.sourceName
                                    font: Theme.font(13, Font.DemiBold)
                                    color: Theme.ink
                                }
                            }
                            Pill {
                                objectName: "cartSourceShort"
                                visible: paneModel.sourceShort
                                kind: ViewKit.Warn
                                text: OrderTexts.shortPill
                            }
                            Icon {
                                name: "chevronDown"
                                size: 14
                                color: Theme.ink3
                            }
                        }
                    }
                }

                // The lines, every one laid out: the pane's scroller scrolls them with the rest.
                ListView {
                    id: lineList
                    objectName: "cartLines"
                    visible: !paneModel.isEmpty
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    implicitHeight: contentHeight + topMargin + bottomMargin
                    interactive: false
                    topMargin: 8
                    bottomMargin: 8
                    model: paneModel.lines
                    delegate: CartLineRow {
                        width: lineList.width
                        context: pane.context
                        paneModel: pane.model
                        scroller: body
                    }
                }

                CartFooter {
                    id: cartFooter
                    objectName: "cartFooter"
                    visible: !paneModel.isEmpty
                    Layout.fillWidth: true
                    model: paneModel
                    scroller: body
                }

                // A short pane's draft button, at the end of what scrolls.
                CartCommitButtons {
                    visible: !paneModel.isEmpty && pane.shortPane && paneModel.showDraft
                    Layout.fillWidth: true
                    model: paneModel
                    tight: true
                    holdsConfirm: false
                }

                // Empty cart.
                Item {
                    objectName: "cartEmpty"
                    visible: paneModel.isEmpty
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Column {
                        anchors.centerIn: parent
                        width: Math.min(220, parent.width - 60)
                        spacing: 12
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 64
                            height: 64
                            radius: 32
                            color: Theme.sunken
                            Icon {
                                anchors.centerIn: parent
                                name: "cart"
                                size: 28
                                color: Theme.ink4
                            }
                        }
                        Text {
                            objectName: "cartEmptyTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: OrderTexts.emptyTitle
                            font: Theme.font(14, Font.DemiBold)
                            color: Theme.ink2
                        }
                        Text {
                            objectName: "cartEmptyMessage"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: paneModel.emptyMessage
                            font: Theme.font(12.5)
                            color: Theme.ink3
                        }
                    }
                }
            }
        }

        // Pinned under the scroller: the commit buttons always show.
        CartCommitButtons {
            objectName: "cartCommitButtons"
            visible: !paneModel.isEmpty
            Layout.fillWidth: true
            model: paneModel
            tight: pane.shortPane
            holdsDraft: !pane.shortPane
            scrolledUnder: body.contentHeight > body.height + 0.5
        }
    }

    // A thin bar at the scroller's trailing edge: where its view stands in what it holds, shown
    // while that is taller than the view.
    Rectangle {
        objectName: "cartBodyScrollMark"
        parent: body
        z: 1
        visible: body.contentHeight > body.height + 0.5
        anchors.right: parent.right
        anchors.rightMargin: 2
        y: Math.max(0, Math.min(body.height - height, body.visibleArea.yPosition * body.height))
        width: 3
        height: Math.min(body.height, Math.max(16, body.visibleArea.heightRatio * body.height))
        radius: 1.5
        color: Theme.ink4
        opacity: 0.7
    }

    // ---- Dialogs and sheets, over the whole window

    ConfirmDialog {
        objectName: "clearCartDialog"
        parent: pane.overlayParent
        anchors.fill: parent
        z: 1000
        LayoutMirroring.enabled: pane.mirrored
        LayoutMirroring.childrenInherit: true
        open: paneModel.confirmClear
        title: OrderTexts.clearTitle
        message: paneModel.clearMessage
        actionTitle: OrderTexts.clearCart
        onAccepted: paneModel.acceptClear()
        onDismissRequested: paneModel.dismissClear()
    }

    ConfirmDialog {
        objectName: "oversellDialog"
        parent: pane.overlayParent
        anchors.fill: parent
        z: 1000
        LayoutMirroring.enabled: pane.mirrored
        LayoutMirroring.childrenInherit: true
        open: paneModel.confirmOversell
        destructive: false
        cancelFirst: true
        title: OrderTexts.shortageTitle
        message: paneModel.shortageMessage
        actionTitle: paneModel.shortageAction
        onAccepted: paneModel.acceptOversell()
        onDismissRequested: paneModel.dismissOversell()
    }

    BottomSheet {
        id: priceSheet
        objectName: "priceSheet"
        parent: pane.overlayParent
        anchors.fill: parent
        z: 1000
        open: paneModel.priceSheetOpen
        sheetHeight: contentItem ? contentItem.sheetHeight : 320
        contentEndMargin: contentItem ? contentItem.endMargin : 0
        onDismissRequested: paneModel.dismissPriceEdit()
        PriceEditSheet {
            context: pane.context
            backend: paneModel.backend
            productId: paneModel.priceEditProductId
            onDismissRequested: paneModel.dismissPriceEdit()
        }
    }

    BottomSheet {
        objectName: "cartSourceSheet"
        parent: pane.overlayParent
        anchors.fill: parent
        z: 1000
        LayoutMirroring.enabled: pane.mirrored
        LayoutMirroring.childrenInherit: true
        open: paneModel.cartSourceSheetOpen
        sheetHeight: Math.min(parent ? parent.height * 0.7 : 480, 520)
        onDismissRequested: paneModel.dismissSourcePicker()
        CartSourcePickerSheet {
            context: pane.context
            shopId: paneModel.sheetShopId
            cart: paneModel.sheetCart
            onDismissRequested: paneModel.dismissSourcePicker()
        }
    }

    BottomSheet {
        objectName: "lineSourceSheet"
        parent: pane.overlayParent
        anchors.fill: parent
        z: 1000
        LayoutMirroring.enabled: pane.mirrored
        LayoutMirroring.childrenInherit: true
        open: paneModel.lineSourceSheetOpen
        sheetHeight: Math.min(parent ? parent.height * 0.7 : 480, 520)
        onDismissRequested: paneModel.dismissLineSource()
        LineSourcePickerSheet {
            context: pane.context
            productId: paneModel.lineOverrideProductId
            shopId: paneModel.sheetShopId
            qty: paneModel.lineSheetQty
            onDismissRequested: paneModel.dismissLineSource()
        }
    }
}
