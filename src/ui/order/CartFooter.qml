import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// The cart pane's footer rows: subtotal, item discounts, the order discount with its editor, the
// total, the order date and fulfilment mode (new orders) and the order note, 9 points apart,
// padded 16 points at the sides and 14 above, under a rule along its top edge. The pane scrolls
// them with the lines in `scroller`, which brings the focused note into view there; the commit
// buttons below are CartCommitButtons, pinned by the pane.
Rectangle {
    id: footer
    required property CartPaneModel model
    // The pane's scroller around the footer.
    property Flickable scroller: null

    readonly property color accentDark: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
    readonly property color accentChip: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)

    // The rows, then 9 points and the 4-point inset the commit buttons below keep as their own.
    implicitHeight: column.y + column.implicitHeight + 9
    color: Theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.lineSoft
        z: 1
    }

    ColumnLayout {
        id: column
        x: 16
        y: 14
        width: footer.width - 32
        spacing: 9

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
            spacing: 10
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
            Layout.topMargin: 4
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
                scroller: footer.scroller
            }
            Gauge {
                objectName: "orderNoteGauge"
                visible: footer.model.orderNoteGaugeVisible
                Layout.fillWidth: true
                value: footer.model.orderNoteGaugeValue
            }
        }
    }
}
