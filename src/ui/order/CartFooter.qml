import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// The cart pane's footer: subtotal, item discounts, the order discount with its editor, the
// total, the order date and fulfilment mode (new orders), the order note, and the confirm and
// draft buttons.
//
// The commit buttons stand at the footer's bottom whatever its height; the rows above them
// scroll (a bar at their trailing edge says so) when the pane gives the footer less than its
// implicit height. `dense` tightens the gaps between the rows for a pane that would otherwise
// cut them; `fullHeight` is the height at the usual gaps, dense or not, so that a host can
// decide without feeding the decision back into itself. A host that scrolls the whole pane
// gives the footer its implicit height, sets `scrolls` false and names its flickable in
// `outerFlickable`: the order note taking focus, growing or moving its cursor is brought into
// view in the footer's rows and then in that flickable.
Rectangle {
    id: footer
    required property CartPaneModel model
    property Item overlayParent: null
    property bool dense: false
    // The rows scroll above the commit buttons (false: the host scrolls the whole footer).
    property bool scrolls: true
    // The host's flickable around the footer, or null.
    property Flickable outerFlickable: null

    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
    readonly property color accentDark: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
    readonly property color accentChip: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)

    // The gaps: between rows, above the first and below the last, before the note and the
    // confirm button, and between the date and mode rows.
    readonly property real rowGap: dense ? 5 : 9
    readonly property real edgeGap: dense ? 9 : 14
    readonly property real blockGap: dense ? 0 : 4
    readonly property real dateGap: dense ? 6 : 10
    // What `dense` takes off: each gap's difference times the gaps that show.
    readonly property int shownRows: 5 + (model.showItemDiscount ? 1 : 0) + (model.isNewOrder ? 1 : 0)
    readonly property real denseSaving: 2 * (14 - 9)                                // edges
                                        + (shownRows - 1 + 1 + (model.showDraft ? 1 : 0)) * (9 - 5)
                                        + 2 * 4                                        // insets
                                        + (model.isNewOrder ? 10 - 6 : 0)
    readonly property real fullHeight: implicitHeight + (dense ? denseSaving : 0)
    // The height at the tighter gaps, dense or not.
    readonly property real denseHeight: fullHeight - denseSaving
    // The pinned commit buttons' height.
    readonly property real commitHeight: commit.implicitHeight + edgeGap
    // The least a host gives the footer: the rows down to the total whole above the commit
    // buttons, so that they never cut the total.
    readonly property real totalHeight: column.y + totalRow.y + totalRow.height + rowGap + blockGap
                                        + commitHeight
    // totalHeight at the tighter gaps, dense or not: the edges, the gaps of the rows above the
    // total and the one under it, the inset before the confirm button and the gap above the
    // draft button.
    readonly property int rowsAboveTotal: 3 + (model.showItemDiscount ? 1 : 0)
    readonly property real denseTotalHeight: totalHeight - (dense ? 0 : 2 * (14 - 9)
        + (rowsAboveTotal + 1) * (9 - 5) + 4 + (model.showDraft ? 9 - 5 : 0))

    // Scrolls `flickable` the least that shows `rect` of `item` whole in it, or, for a rect
    // taller than the flickable, its top.
    function revealIn(flickable, item, rect) {
        if (!flickable || flickable.height <= 0)
            return;
        const r = item.mapToItem(flickable.contentItem, rect.x, rect.y, rect.width, rect.height);
        const margin = 6;
        let y = flickable.contentY;
        if (r.y + r.height + margin > y + flickable.height)
            y = r.y + r.height + margin - flickable.height;
        if (r.y - margin < y)
            y = r.y - margin;
        const top = flickable.originY;
        const bottom = top + Math.max(0, flickable.contentHeight - flickable.height);
        flickable.contentY = Math.max(top, Math.min(bottom, y));
    }
    // Brings `rect` of `item` into view in the footer's rows, then in the host's flickable.
    function reveal(item, rect) {
        revealIn(scroller, item, rect);
        if (outerFlickable && outerFlickable.interactive)
            revealIn(outerFlickable, item, rect);
    }
    // The order note while it has focus: the whole field where the view holds it, else the
    // cursor's line.
    function revealNote() {
        const input = orderNote.input;
        if (!input.activeFocus)
            return;
        const outer = outerFlickable && outerFlickable.interactive;
        const view = Math.min(scroller.height, outer ? outerFlickable.height : scroller.height);
        if (orderNote.height + 12 <= view)
            reveal(orderNote, Qt.rect(0, 0, orderNote.width, orderNote.height));
        const cursor = input.cursorRectangle;
        reveal(input, Qt.rect(cursor.x, cursor.y, cursor.width, cursor.height));
    }

    implicitHeight: rows.implicitHeight + commitHeight
    color: Theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.lineSoft
        z: 1
    }

    Flickable {
        id: scroller
        objectName: "cartFooterScroller"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.max(0, footer.height - footer.commitHeight)
        contentWidth: width
        contentHeight: rows.implicitHeight
        interactive: footer.scrolls
        boundsBehavior: Flickable.StopAtBounds
        // The rows' room changing under a focused note (the lines or the buttons taking more)
        // keeps the note in view.
        onHeightChanged: Qt.callLater(footer.revealNote)
        onContentHeightChanged: Qt.callLater(footer.revealNote)
        clip: true

        // The scrolling rows' height: the column between its edge gap and the gap above the
        // confirm button.
        Item {
            id: rows
            width: scroller.width
            implicitHeight: column.implicitHeight + footer.edgeGap + footer.rowGap + footer.blockGap
        }
    }

    ColumnLayout {
        id: column
        parent: rows
        x: 16
        y: footer.edgeGap
        width: footer.width - 32
        spacing: footer.rowGap

        // The caption at the leading edge, the figure at the trailing edge at its own width.
        // Anchored, not a RowLayout: Qt 6.4's layout drops a child's change of implicit width
        // while the row is still marked for relayout after its size was already read, so the
        // figure arriving after the row was first measured kept the width of the first one.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(subtotalCaption.implicitHeight, subtotalFigure.implicitHeight)
            Text {
                id: subtotalCaption
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: OrderTexts.subtotal
                font: Theme.font(13)
                color: Theme.ink2
            }
            Num {
                id: subtotalFigure
                objectName: "footerSubtotal"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: footer.model.subtotalText
                font: Theme.font(13)
                color: Theme.ink2
            }
        }
        RowLayout {
            visible: footer.model.showItemDiscount
            Layout.fillWidth: true
            Text {
                text: OrderTexts.itemDiscount
                font: Theme.font(13)
                color: Theme.ink2
            }
            Item { Layout.fillWidth: true }
            Num {
                objectName: "footerItemDiscount"
                text: footer.model.itemDiscountText
                font: Theme.font(13)
                color: Theme.ink2
            }
        }

        // Order discount: the chip, the "add" button, or the editor.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                visible: footer.model.showDisc || footer.model.hasDiscount
                text: OrderTexts.discount
                font: Theme.font(13)
                color: Theme.ink2
            }
            T.AbstractButton {
                objectName: "addDiscountButton"
                visible: !footer.model.showDisc && !footer.model.hasDiscount
                implicitWidth: addRow.implicitWidth
                implicitHeight: addRow.implicitHeight + 6
                Accessible.name: OrderTexts.addDiscount
                onClicked: footer.model.openDiscount()
                contentItem: Item {
                    Row {
                        id: addRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "percent"
                            size: 14
                            color: footer.accentDark
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: OrderTexts.addDiscount
                            font: Theme.font(12, Font.DemiBold)
                            color: footer.accentDark
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            T.AbstractButton {
                objectName: "discountChip"
                visible: !footer.model.showDisc && footer.model.hasDiscount
                implicitWidth: chipRow.implicitWidth + 18
                implicitHeight: chipRow.implicitHeight + 10
                Accessible.name: OrderTexts.editDiscount
                onClicked: footer.model.openDiscount()
                background: Rectangle {
                    radius: 7
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.line
                }
                contentItem: Item {
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 5
                        StyledMoney {
                            objectName: "discountChipAmount"
                            anchors.verticalCenter: parent.verticalCenter
                            number: footer.model.discountText
                            currency: footer.model.currency
                            font: Theme.font(12, Font.DemiBold)
                            color: Theme.ink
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
            Rectangle {
                visible: footer.model.showDisc
                implicitWidth: 64
                implicitHeight: 30
                radius: 4
                color: Theme.surface
                border.width: 1
                border.color: Theme.line
                UIKitTextField {
                    objectName: "discountField"
                    anchors.fill: parent
                    anchors.margins: 4
                    keyboard: Qt.ImhFormattedNumbersOnly
                    alignment: Text.AlignHCenter
                    font: Theme.font(13)
                    text: footer.model.discText
                    onTextEdited: (text) => footer.model.editDiscountText(text)
                }
            }
            Text {
                visible: footer.model.showDisc
                text: footer.model.currency
                font: Theme.font(12)
                color: Theme.ink3
            }
            T.AbstractButton {
                objectName: "confirmDiscountButton"
                visible: footer.model.showDisc
                implicitWidth: 30
                implicitHeight: 30
                Accessible.name: OrderTexts.confirmDiscount
                onClicked: footer.model.confirmDiscount()
                background: Rectangle {
                    radius: 6
                    color: footer.accent
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 14
                        color: Theme.onAccent
                    }
                }
            }
            T.AbstractButton {
                objectName: "cancelDiscountButton"
                visible: footer.model.showDisc
                implicitWidth: 30
                implicitHeight: 30
                Accessible.name: OrderTexts.cancelDiscount
                onClicked: footer.model.cancelDiscount()
                background: Rectangle {
                    radius: 6
                    color: Theme.sunken
                    border.width: 1
                    border.color: Theme.line
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "x"
                        size: 14
                        color: Theme.ink3
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.line
            opacity: 0.6
        }
        RowLayout {
            id: totalRow
            Layout.fillWidth: true
            Text {
                objectName: "footerTotalCaption"
                text: OrderTexts.total
                font: Theme.font(17, Font.Bold)
                color: Theme.ink
            }
            Item { Layout.fillWidth: true }
            Num {
                objectName: "footerTotal"
                text: footer.model.totalText
                font: Theme.font(17, Font.Bold)
                color: Theme.ink
            }
        }

        // Order date and fulfilment mode (new orders).
        ColumnLayout {
            visible: footer.model.isNewOrder
            Layout.fillWidth: true
            Layout.topMargin: 1
            spacing: footer.dateGap
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    name: "calendar"
                    size: 15
                    color: Theme.ink3
                }
                Text {
                    text: OrderTexts.orderDate
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                DatePicker {
                    objectName: "orderDatePicker"
                    selectedDay: footer.model.orderDay
                    firstDay: footer.model.firstDay
                    lastDay: footer.model.lastDay
                    accessibleName: OrderTexts.orderDate
                    onDayPicked: (day) => footer.model.setOrderDate(day)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [
                        { mode: "van", title: OrderTexts.van, icon: "truck" },
                        { mode: "delivery", title: OrderTexts.delivery, icon: "box" }
                    ]
                    delegate: T.AbstractButton {
                        id: option
                        required property var modelData
                        readonly property bool selected: footer.model.fulfillmentMode === modelData.mode
                        objectName: "modeOption_" + modelData.mode
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 36
                        Accessible.name: modelData.title
                        Accessible.checked: selected
                        checkable: false
                        onClicked: footer.model.setFulfillmentMode(modelData.mode)
                        background: Rectangle {
                            radius: 6
                            color: option.selected ? footer.accentChip : Theme.sunken
                            border.width: 1
                            border.color: option.selected
                                ? Qt.rgba(footer.accentDark.r, footer.accentDark.g, footer.accentDark.b, 0.35)
                                : Theme.lineSoft
                        }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: option.modelData.icon
                                    size: 14
                                    color: option.selected ? footer.accentDark : Theme.ink3
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: option.modelData.title
                                    font: Theme.font(12.5, Font.DemiBold)
                                    color: option.selected ? footer.accentDark : Theme.ink3
                                }
                            }
                        }
                    }
                }
            }
        }

        // Order note.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: footer.blockGap
            spacing: 6
            Text {
                text: OrderTexts.orderNoteHeading
                font: Theme.font(12.5, Font.DemiBold)
                color: Theme.ink
            }
            NoteField {
                id: orderNote
                objectName: "orderNoteField"
                Layout.fillWidth: true
                placeholder: OrderTexts.orderNotePlaceholder
                accessibleName: OrderTexts.orderNoteHeading
                text: footer.model.orderNote
                onTextEdited: (text) => footer.model.setOrderNote(text)
                // Laid out anew before it is looked for: after the turn that moved it.
                onHeightChanged: Qt.callLater(footer.revealNote)
                Connections {
                    target: orderNote.input
                    function onActiveFocusChanged() { Qt.callLater(footer.revealNote) }
                    function onCursorRectangleChanged() { Qt.callLater(footer.revealNote) }
                }
            }
            Gauge {
                objectName: "orderNoteGauge"
                visible: footer.model.orderNoteGaugeVisible
                Layout.fillWidth: true
                value: footer.model.orderNoteGaugeValue
            }
        }
    }

    ScrollMark {
        objectName: "cartFooterScrollMark"
        flickable: scroller
    }

    // The commit buttons, pinned to the bottom.
    ColumnLayout {
        id: commit
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: footer.edgeGap
        width: footer.width - 32
        spacing: footer.rowGap

        T.AbstractButton {
            id: confirmButton
            objectName: "confirmOrderButton"
            Layout.fillWidth: true
            // Two lines (the title over the smaller amount, set close) keep to its height as
            // nearly as they can: the wide cart under the overdue banner still holds two lines.
            implicitHeight: Math.max(52, confirmText.height + 12)
            enabled: footer.model.commitEnabled
            opacity: enabled ? 1 : 0.5
            Accessible.name: footer.model.confirmLabel
            onClicked: footer.model.tapConfirm()
            background: Rectangle {
                radius: 6
                color: footer.accent
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    Icon {
                        id: confirmIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: footer.model.confirmIcon
                        size: 20
                        color: Theme.onAccent
                    }
                    // The label on one line while it fits beside the icon; else the title over
                    // the amount, each whole (a part still too wide breaks between its words).
                    Column {
                        id: confirmText
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property real room: Math.max(0, confirmButton.width - 32
                                                                 - confirmIcon.width - 10)
                        readonly property bool oneLine:
                            Math.ceil(labelMetrics.advanceWidth) <= room
                        TextMetrics {
                            id: labelMetrics
                            font: confirmLabel.font
                            text: footer.model.confirmLabel
                        }
                        TextMetrics {
                            id: shownMetrics
                            font: confirmLabel.font
                            text: confirmLabel.text
                        }
                        TextMetrics {
                            id: amountMetrics
                            font: confirmAmount.font
                            text: confirmAmount.text
                        }
                        Text {
                            id: confirmLabel
                            objectName: "confirmOrderLabel"
                            anchors.horizontalCenter: parent.horizontalCenter
                            readonly property bool fits:
                                Math.ceil(shownMetrics.advanceWidth) <= confirmText.room
                            // As wide as its glyphs reach (a little past their advance in
                            // Arabic), or the room it wraps in.
                            width: fits ? Math.ceil(Math.max(shownMetrics.advanceWidth,
                                                             shownMetrics.boundingRect.width))
                                        : confirmText.room
                            wrapMode: fits ? Text.NoWrap : Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: confirmText.oneLine ? footer.model.confirmLabel
                                                      : footer.model.confirmHeading
                            lineHeight: confirmText.oneLine ? 1 : 0.85
                            font: Theme.font(15.5, Font.Bold)
                            color: Theme.onAccent
                        }
                        Text {
                            id: confirmAmount
                            objectName: "confirmOrderAmount"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !confirmText.oneLine && text !== ""
                            readonly property bool fits:
                                Math.ceil(amountMetrics.advanceWidth) <= confirmText.room
                            // As wide as its glyphs reach (a little past their advance in
                            // Arabic), or the room it wraps in.
                            width: fits ? Math.ceil(Math.max(amountMetrics.advanceWidth,
                                                             amountMetrics.boundingRect.width))
                                        : confirmText.room
                            wrapMode: fits ? Text.NoWrap : Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: footer.model.confirmAmount
                            lineHeight: 0.85
                            font: Theme.font(13.5, Font.Bold)
                            color: Theme.onAccent
                        }
                    }
                }
            }
        }
        T.AbstractButton {
            objectName: "saveDraftButton"
            visible: footer.model.showDraft
            Layout.fillWidth: true
            implicitHeight: 44
            enabled: footer.model.commitEnabled
            opacity: enabled ? 1 : 0.5
            Accessible.name: OrderTexts.saveDraft
            Accessible.description: OrderTexts.saveDraftHint
            onClicked: footer.model.commitDraft()
            background: Rectangle {
                radius: 6
                color: Theme.surface
                border.width: 1
                border.color: Theme.line
            }
            contentItem: Text {
                text: OrderTexts.saveDraft
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.font(14, Font.DemiBold)
                color: Theme.ink2
            }
        }
    }

    // A thin bar at the trailing edge of a list that scrolls: where its view stands in its
    // content, shown whenever the content is taller than the view.
    component ScrollMark: Rectangle {
        required property Flickable flickable
        parent: flickable
        z: 1
        visible: flickable.visible && flickable.contentHeight > flickable.height + 0.5
        anchors.right: parent.right
        anchors.rightMargin: 2
        y: Math.max(0, Math.min(flickable.height - height,
                                flickable.visibleArea.yPosition * flickable.height))
        width: 3
        height: Math.min(flickable.height,
                         Math.max(16, flickable.visibleArea.heightRatio * flickable.height))
        radius: 1.5
        color: Theme.ink4
        opacity: 0.7
    }
}
