import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// PaymentModal: a new payment of the active customer (recorded under AppState's active tab), or
// an edit of one of its payments, in a card over a dimmed backdrop. Lay it over the screen
// (anchors.fill) after the screen's other items. Each presentation starts afresh.
//
//   context: QtObject        (required) the AppContext
//   isPresented: bool        the owner's flag; the modal never writes it
//   shopName: string         the customer's name (header subtitle)
//   balance: real            the customer's balance as the opener worked it out (may be <= 0;
//                            NaN when it is refused)
//   editingPaymentId: string the payment to edit; "" for a new payment (default)
//   orderId: string          the order a new payment is for; "" for none (default)
//   customerId: string       the customer a new payment is recorded for; "" for the active
//                            tab's (default)
//   signal dismissRequested()  close, cancel, backdrop or a save: the owner sets its flag to
//                            false
Item {
    id: root
    required property QtObject context
    property bool isPresented: false
    property string shopName
    property real balance: 0
    property string editingPaymentId
    property string orderId
    property string customerId
    signal dismissRequested()


    ModalScrim {
        id: scrim
        anchors.fill: parent
        isPresented: root.isPresented
        maxWidth: 460
        onDismissRequested: root.dismissRequested()

        Column {
            id: card
            width: parent ? parent.width : 0

            PaymentModalModel {
                id: payment
                context: root.context
                shopName: root.shopName
                balance: root.balance
                editingPaymentId: root.editingPaymentId
                orderId: root.orderId
                customerId: root.customerId
            }

            ModalHeader {
                id: header
                objectName: "paymentHeader"
                width: parent.width
                title: payment.title
                subtitle: payment.subtitle
                onClose: root.dismissRequested()
            }

            // The form between the header and the footer: where the card leaves it less than it
            // asks for, it scrolls there and the buttons stay in reach. In a window that leaves
            // it less than 120 points, the form takes its whole height and the card scrolls
            // instead: one scroller at a time.
            CardScroll {
                id: body
                objectName: "paymentBody"
                readonly property real room:
                    scrim.height - 48 - header.implicitHeight - footer.height - 1
                width: parent.width
                height: room >= 120 ? Math.min(need, room) : need
                fills: false
                // The form's bottom margin.
                endMargin: 20

                // The form and its margins of 20 points.
                Item {
                implicitHeight: form.implicitHeight + 40
                Column {
                    id: form
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 16

                    // Amount: label, the field with the currency, the quick amounts.
                    Column {
                        width: parent.width
                        spacing: 10
                        FieldLabel { text: CustomersText.t.amountLabel }
                        Rectangle {
                            width: parent.width
                            height: 60
                            radius: 6
                            color: Theme.surface
                            border.color: Theme.line
                            border.width: 1
                            clip: true
                            // Field, hairline, currency; the amount itself reads left to right.
                            Row {
                                anchors.fill: parent
                                anchors.margins: 1
                                Item {
                                    width: parent.width - currencyBox.width - 1
                                    height: parent.height
                                    // The amount at 26 while it fits; a longer one comes down to
                                    // fit the field, never below its currency's size.
                                    TextMetrics {
                                        id: amountMetrics
                                        font: Theme.font(26, Font.Bold)
                                        text: amountField.input.text
                                    }
                                    UIKitTextField {
                                        id: amountField
                                        objectName: "paymentAmount"
                                        readonly property int fittedSize: Math.max(
                                            currencyText.font.pixelSize,
                                            Math.min(26, Math.floor(26 * (width - 2)
                                                     / Math.max(1, amountMetrics.advanceWidth))))
                                        anchors.fill: parent
                                        anchors.leftMargin: 16
                                        anchors.rightMargin: 16
                                        LayoutMirroring.enabled: false
                                        text: payment.amountText
                                        placeholder: CustomersText.t.amountPlaceholder
                                        keyboard: Qt.ImhFormattedNumbersOnly
                                        font: Theme.font(fittedSize, Font.Bold)
                                        onTextEdited: (text) => payment.editAmount(text)
                                    }
                                    // Outside editing the field shows the amount from its first
                                    // digit (an amount set by a quick chip would otherwise stay
                                    // scrolled to its end); while the rep types it follows the
                                    // cursor.
                                    Binding {
                                        target: amountField.input
                                        property: "autoScroll"
                                        value: amountField.input.activeFocus
                                    }
                                }
                                Rectangle { width: 1; height: parent.height; color: Theme.lineSoft }
                                Rectangle {
                                    id: currencyBox
                                    width: currencyText.implicitWidth + 32
                                    height: parent.height
                                    color: Theme.sunken
                                    Text {
                                        id: currencyText
                                        objectName: "paymentCurrency"
                                        anchors.centerIn: parent
                                        text: payment.currency
                                        font: Theme.font(15, Font.DemiBold)
                                        color: Theme.ink3
                                    }
                                }
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            LayoutMirroring.enabled: false
                            Repeater {
                                model: payment.chips
                                delegate: T.AbstractButton {
                                    id: chip
                                    required property var modelData
                                    required property int index
                                    objectName: "paymentChip" + index
                                    implicitWidth: chipText.implicitWidth + 28
                                    implicitHeight: 38
                                    onClicked: payment.pickChip(index)
                                    contentItem: Text {
                                        id: chipText
                                        // A left-to-right paragraph, as the chips flow.
                                        text: "\u200E" + chip.modelData.text
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        font: Theme.font(13, Font.DemiBold)
                                        color: chip.modelData.selected
                                               ? Theme.accentTint(0.36, 0.075, Theme.accentMoveMode)
                                               : Theme.ink2
                                    }
                                    background: Rectangle {
                                        radius: height / 2
                                        color: chip.modelData.selected
                                               ? Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                                               : Theme.surface
                                        border.width: 1
                                        border.color: chip.modelData.selected
                                               ? Theme.accentTint(0.89, 0.06, Theme.accentMoveMode)
                                               : Theme.line
                                    }
                                }
                            }
                        }
                    }

                    // Method: three tiles sharing the row.
                    Column {
                        width: parent.width
                        spacing: 8
                        FieldLabel { text: CustomersText.t.methodLabel }
                        Row {
                            id: methodRow
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: payment.methods
                                delegate: T.AbstractButton {
                                    id: tile
                                    required property var modelData
                                    required property int index
                                    objectName: "paymentMethod" + index
                                    width: (methodRow.width - 16) / 3
                                    implicitHeight: tileColumn.implicitHeight + 28
                                    Accessible.name: modelData.label
                                    onClicked: payment.selectMethod(modelData.label)
                                    contentItem: Item {
                                        Column {
                                            id: tileColumn
                                            anchors.centerIn: parent
                                            spacing: 7
                                            Icon {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                name: tile.modelData.icon
                                                size: 22
                                                color: tile.modelData.selected
                                                       ? Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                                                       : Theme.ink3
                                            }
                                            Text {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                text: tile.modelData.label
                                                font: Theme.font(12.5, Font.DemiBold)
                                                color: tile.modelData.selected
                                                       ? Theme.accentTint(0.36, 0.075, Theme.accentMoveMode)
                                                       : Theme.ink2
                                            }
                                        }
                                    }
                                    background: Rectangle {
                                        radius: 6
                                        border.width: 1
                                        color: tile.modelData.selected
                                               ? Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                                               : Theme.surface
                                        border.color: tile.modelData.selected
                                               ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                                               : Theme.line
                                    }
                                }
                            }
                        }
                    }

                    ChequePhotoSection {
                        visible: payment.showsChequeSection
                        width: parent.width
                        payment: payment
                    }

                    // Note.
                    Column {
                        width: parent.width
                        spacing: 8
                        FieldLabel { text: CustomersText.t.noteLabel }
                        FramedTextField {
                            objectName: "paymentNote"
                            width: parent.width
                            height: 46
                            text: payment.note
                            placeholder: CustomersText.t.notePlaceholder
                            font: Theme.font(14.5)
                            onTextEdited: (text) => payment.setNote(text)
                        }
                    }
                }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.lineSoft
            }

            // The confirm button at its own width, then the cancel button: beside it while both
            // fit in the card, under it when a long amount leaves no room.
            Item {
                id: footer
                objectName: "paymentFooter"
                width: parent.width
                height: footerButtons.height + 28
                Flow {
                    id: footerButtons
                    x: 20
                    y: 14
                    width: parent.width - 40
                    spacing: 10
                    // Why the confirm button is off, for an amount the app cannot hold.
                    Text {
                        objectName: "paymentConfirmMessage"
                        visible: payment.confirmMessage !== ""
                        width: footerButtons.width
                        text: payment.confirmMessage
                        font: Theme.font(13, Font.DemiBold)
                        color: Theme.danger
                        wrapMode: Text.Wrap
                    }
                    // Narrower than its title (a long amount on a phone), it takes two lines.
                    PrimaryButton {
                        objectName: "paymentConfirm"
                        width: Math.min(implicitWidth, footerButtons.width)
                        height: Math.max(48, implicitHeight)
                        title: payment.confirmTitle
                        iconName: "checkCircle"
                        disabled: !payment.confirmEnabled
                        onClicked: {
                            payment.save();
                            root.dismissRequested();
                        }
                    }
                    GhostButton {
                        objectName: "paymentCancel"
                        height: 48
                        title: CustomersText.t.cancel
                        onClicked: root.dismissRequested()
                    }
                }
            }
        }
    }
}
