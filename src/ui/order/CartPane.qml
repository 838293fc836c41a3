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

    // A pane too short for its first two lines beside the footer's rows down to the total (the
    // shell's header and customer strip above an 820-point window, the overdue banner shown)
    // tightens the gaps of its header, banner and stock-source button. Decided on their heights
    // at the usual gaps, so that tightening them never feeds back into the decision.
    readonly property real roomyChrome: cartHeader.roomyHeight
        + (paneModel.showBanner ? bannerRow.implicitHeight + 20 + 12 : 0)
        + (paneModel.showSourceButton ? sourceRow.implicitHeight + 20 + 10 : 0)
    readonly property bool tight: lineList.count > 0
        && roomyChrome + lineList.leadHeights[Math.min(lineList.count, 2) - 1] + lineList.margins
           + cartFooter.totalHeight > pane.height
    // A pane too short even at those gaps for its first line whole beside the footer's rows down
    // to the total and its commit buttons (a landscape phone, a short laptop window) scrolls as
    // one under its header: the banner, the source button, every line and the whole footer in
    // one flickable, so that the rep reaches each by scrolling. Decided on heights that do not
    // depend on the choice.
    readonly property real tightChrome: cartHeader.roomyHeight - 12
        + (paneModel.showBanner ? bannerRow.implicitHeight + 12 + 6 : 0)
        + (paneModel.showSourceButton ? sourceRow.implicitHeight + 12 + 6 : 0)
    readonly property bool wantsToScrollAsOne: lineList.count > 0
        && tightChrome + lineList.leadHeights[0] + lineList.margins + cartFooter.denseTotalHeight
           > pane.height + 0.5
    // Set a turn after the change that asks for it, not bound: the layout it picks moves the
    // items the heights above are read from.
    property bool scrollsAsOne: false
    onWantsToScrollAsOneChanged: Qt.callLater(() => pane.scrollsAsOne = pane.wantsToScrollAsOne)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CartHeader {
            id: cartHeader
            Layout.fillWidth: true
            model: paneModel
            tight: pane.tight
        }

        // Everything under the header: laid out in the pane's height, or scrolled as one.
        Flickable {
            id: body
            objectName: "cartBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            interactive: pane.scrollsAsOne
            clip: pane.scrollsAsOne
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: pane.scrollsAsOne ? stack.wholeHeight : height
            onInteractiveChanged: if (!interactive) contentY = 0
            // A focused order note stays in view as the content settles around it.
            onContentHeightChanged: Qt.callLater(cartFooter.revealNote)
            onHeightChanged: Qt.callLater(cartFooter.revealNote)

            ColumnLayout {
                id: stack
                width: body.width
                height: pane.scrollsAsOne ? wholeHeight : body.height
                spacing: 0
                // Scrolled as one, the stack is as tall as its content; taken a turn later, as
                // the list's height makes the lines that make its content's height.
                property real wholeHeight: 0
                function measureWhole() { wholeHeight = implicitHeight }
                onImplicitHeightChanged: Qt.callLater(measureWhole)
                Component.onCompleted: measureWhole()

                // Overdue balance.
                Item {
                    objectName: "overdueBanner"
                    visible: paneModel.showBanner
                    Layout.fillWidth: true
                    implicitHeight: banner.implicitHeight + banner.y
                    Rectangle {
                        id: banner
                        x: 16
                        y: pane.tight ? 6 : 12
                        width: parent.width - 32
                        implicitHeight: bannerRow.implicitHeight + 2 * bannerRow.y
                        radius: 6
                        color: Theme.warnSoft
                        Row {
                            id: bannerRow
                            x: 12
                            y: pane.tight ? 6 : 10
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
                    Layout.topMargin: pane.tight ? 6 : 10
                    implicitHeight: sourceRow.implicitHeight + (pane.tight ? 12 : 20)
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

                ListView {
                    id: lineList
                    objectName: "cartLines"
                    visible: !paneModel.isEmpty
                    Layout.fillWidth: true
                    Layout.fillHeight: !pane.scrollsAsOne
                    // The first lines of the cart, up to three, stay whole in view, and the footer's
                    // rows below its total (date, mode, note) scroll beneath them where the pane is too
                    // short for both; the footer always keeps its rows down to the total above its
                    // commit buttons, and the lines give way first to that. Scrolled as one, every line
                    // is laid out and the pane's flickable scrolls them.
                    readonly property real margins: topMargin + bottomMargin
                    readonly property real allLinesHeight: contentHeight + margins
                    interactive: !pane.scrollsAsOne
                    Layout.preferredHeight: pane.scrollsAsOne ? allLinesHeight : -1
                    Layout.minimumHeight: count === 0 ? 0 : pane.scrollsAsOne ? allLinesHeight
                        : Math.max(0, Math.min(leadHeights[Math.min(count, 3) - 1] + margins,
                                               body.height - y - cartFooter.totalHeight))
                    // The heights of the first one, two and three lines together, as laid out (a line
                    // not yet made counts the average); measured as soon as a line changes, so the
                    // first frame after a change already keeps the lines it should.
                    property var leadHeights: [0, 0, 0]
                    // Measured at once, and again once the lines just made have their heights. (The
                    // footer is `cartFooter`: inside the list, `footer` is the list's own.)
                    function remeasureLead() {
                        measureLead();
                        Qt.callLater(measureLead);
                    }
                    function measureLead() {
                        const average = contentHeight / Math.max(1, count);
                        const heights = [];
                        let sum = 0;
                        for (let i = 0; i < 3; ++i) {
                            if (i < count) {
                                const line = itemAtIndex(i);
                                sum += line ? line.height : average;
                            }
                            heights.push(sum);
                        }
                        if (heights[0] !== leadHeights[0] || heights[1] !== leadHeights[1]
                                || heights[2] !== leadHeights[2]) {
                            leadHeights = heights;
                        }
                    }
                    onCountChanged: remeasureLead()
                    onContentHeightChanged: remeasureLead()
                    clip: true
                    topMargin: 8
                    bottomMargin: 8
                    model: paneModel.lines
                    delegate: CartLineRow {
                        width: lineList.width
                        context: pane.context
                        paneModel: pane.model
                        onHeightChanged: if (index < 3) lineList.remeasureLead()
                    }
                }

                // The footer whole while the pane has room for it beside the lines' minimum, with
                // tighter gaps where only those make it fit; else its rows scroll above its commit
                // buttons, which always show, and never so far that the buttons cut the total.
                CartFooter {
                    id: cartFooter
                    objectName: "cartFooter"
                    readonly property real room: body.height - lineList.y - lineList.Layout.minimumHeight
                    visible: !paneModel.isEmpty
                    Layout.fillWidth: true
                    Layout.preferredHeight: pane.scrollsAsOne
                        ? implicitHeight : Math.min(implicitHeight, Math.max(totalHeight, room))
                    scrolls: !pane.scrollsAsOne
                    outerFlickable: body
                    // Set after the change that asks for it, not bound: the gaps it picks change the
                    // heights it is decided on.
                    function fit() { dense = !pane.scrollsAsOne && fullHeight > room }
                    onFullHeightChanged: Qt.callLater(fit)
                    onRoomChanged: Qt.callLater(fit)
                    Connections {
                        target: pane
                        function onScrollsAsOneChanged() { Qt.callLater(cartFooter.fit) }
                    }
                    model: paneModel
                    overlayParent: pane.overlayParent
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
    }

    CartFooter.ScrollMark {
        objectName: "cartLinesScrollMark"
        flickable: lineList
    }
    CartFooter.ScrollMark {
        objectName: "cartBodyScrollMark"
        flickable: body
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
