import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell
import Dz.Order as Order
import Dz.Customers as Customers

// The card raised over the whole shell after a new order is confirmed: the badge and message,
// the item count and total, then print (or the no-printer warning), the two PDF exports, the
// delivery with its day, a payment and "تم". It is on screen exactly while the app state holds
// the confirmed receipt; closing it (the button or the backdrop) clears the placement. The
// payment form opens over the card. Lay it over the shell (anchors.fill) after its content.
Item {
    id: root
    objectName: "orderConfirmedModal"
    // The AppContext of the window.
    required property QtObject context
    readonly property OrderConfirmedModel model: confirmed

    // On screen while the card shows or fades (its opacity is its own, unlike its visibility).
    visible: scrim.opacity > 0 || payment.isPresented

    OrderConfirmedModel {
        id: confirmed
        context: root.context
    }

    ModalScrim {
        id: scrim
        anchors.fill: parent
        isPresented: confirmed.presented
        maxWidth: 420
        onDismissRequested: confirmed.dismiss()

        // The card's rows; on a screen too low for all of them the scrim's card scrolls them.
        Item {
            id: body
            objectName: "confirmedCard"
            implicitHeight: content.implicitHeight

            Column {
                id: content
                width: body.width

                // Badge, title and message.
                Column {
                    width: parent.width
                    topPadding: 26
                    bottomPadding: 18
                    spacing: 12
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 64
                        radius: 32
                        color: Theme.oklch(0.95, 0.04, 145)
                        Icon {
                            anchors.centerIn: parent
                            name: "checkCircle"
                            size: 32
                            color: Theme.oklch(0.50, 0.10, 145)
                        }
                    }
                    Text {
                        objectName: "confirmedTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: confirmed.texts.title
                        font: Theme.font(18, Font.Bold)
                        color: Theme.oklch(0.18, 0.008, 80)
                    }
                    Text {
                        objectName: "confirmedMessage"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(300, parent.width - 40)
                        text: confirmed.message
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font: Theme.font(13)
                        color: Theme.oklch(0.50, 0.013, 80)
                    }
                }

                // Item count and total.
                Item {
                    width: parent.width
                    height: summary.height
                    Rectangle {
                        id: summary
                        x: 20
                        width: parent.width - 40
                        height: Math.max(count.implicitHeight, total.implicitHeight) + 28
                        radius: 8
                        color: Theme.oklch(0.96, 0.006, 80)
                        Text {
                            id: count
                            objectName: "confirmedItemCount"
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: confirmed.itemCountText
                            font: Theme.font(13)
                            color: Theme.oklch(0.28, 0.01, 80)
                        }
                        Num {
                            id: total
                            objectName: "confirmedTotal"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: confirmed.totalText
                            font: Theme.font(16, Font.Bold)
                            color: Theme.oklch(0.18, 0.008, 80)
                        }
                    }
                }

                // No printer to print on.
                Item {
                    objectName: "confirmedPrinterWarning"
                    visible: !confirmed.printShown
                    width: parent.width
                    height: visible ? warningRow.height + 12 : 0
                    Row {
                        id: warningRow
                        x: 20
                        y: 12
                        width: parent.width - 40
                        spacing: 9
                        Icon {
                            id: warningIcon
                            name: "printer"
                            size: 15
                            color: Theme.oklch(0.50, 0.013, 80)
                        }
                        Text {
                            objectName: "confirmedPrinterWarningText"
                            width: parent.width - warningIcon.width - parent.spacing
                            horizontalAlignment: Text.AlignLeft
                            text: confirmed.texts.printerWarning
                            wrapMode: Text.Wrap
                            font: Theme.font(11.5)
                            color: Theme.oklch(0.50, 0.013, 80)
                        }
                    }
                }

                // The actions.
                Column {
                    id: actions
                    width: parent.width
                    padding: 20
                    spacing: 10
                    readonly property real buttonWidth: width - 40

                    PrimaryButton {
                        objectName: "confirmedPrint"
                        visible: confirmed.printShown
                        width: actions.buttonWidth
                        height: 48
                        title: confirmed.texts.printTitle
                        iconName: "printer"
                        disabled: !confirmed.printEnabled
                        Accessible.name: confirmed.texts.printTitle
                        Accessible.description: confirmed.printHint
                        onClicked: confirmed.printReceipt()
                    }
                    Order.ShareReceiptButton {
                        id: shareThermalButton
                        objectName: "confirmedShareThermal"
                        width: actions.buttonWidth
                        height: 48
                        context: root.context
                        source: confirmed
                        format: Order.ReceiptFormat.Thermal80
                        accessibleName: confirmed.texts.shareThermalLabel
                        ConfirmedActionLabel {
                            anchors.fill: parent
                            title: confirmed.texts.shareThermal
                            iconName: "share"
                            busy: shareThermalButton.busy
                        }
                    }
                    Order.ShareReceiptButton {
                        id: shareA4Button
                        objectName: "confirmedShareA4"
                        width: actions.buttonWidth
                        height: 48
                        context: root.context
                        source: confirmed
                        format: Order.ReceiptFormat.A4
                        accessibleName: confirmed.texts.shareA4Label
                        ConfirmedActionLabel {
                            anchors.fill: parent
                            title: confirmed.texts.shareA4
                            iconName: "share"
                            busy: shareA4Button.busy
                        }
                    }
                    ConfirmedActionButton {
                        objectName: "confirmedDeliver"
                        visible: confirmed.deliverButtonShown
                        width: actions.buttonWidth
                        title: confirmed.texts.deliver
                        iconName: "truck"
                        hint: confirmed.texts.deliverHint
                        onClicked: confirmed.openDeliverDate()
                    }
                    // The day, read left to right whatever the screen's direction.
                    Item {
                        visible: confirmed.deliverPickerShown
                        width: actions.buttonWidth
                        height: picker.implicitHeight + 8
                        DatePicker {
                            id: picker
                            objectName: "confirmedDeliverDate"
                            anchors.centerIn: parent
                            LayoutMirroring.enabled: false
                            selectedDay: confirmed.deliverDay
                            accessibleName: confirmed.texts.deliverDateLabel
                            onDayPicked: (day) => confirmed.pickDeliverDay(day)
                        }
                    }
                    ConfirmedActionButton {
                        objectName: "confirmedDeliverConfirm"
                        visible: confirmed.deliverPickerShown
                        width: actions.buttonWidth
                        title: confirmed.texts.deliverConfirm
                        iconName: "truck"
                        solid: true
                        onClicked: confirmed.confirmDelivery()
                    }
                    ConfirmedActionButton {
                        objectName: "confirmedPayment"
                        visible: confirmed.hasShop
                        width: actions.buttonWidth
                        title: confirmed.texts.payment
                        iconName: "banknote"
                        onClicked: confirmed.openPayment()
                    }
                    T.AbstractButton {
                        objectName: "confirmedDone"
                        width: actions.buttonWidth
                        height: 48
                        Accessible.name: confirmed.texts.done
                        onClicked: confirmed.dismiss()
                        contentItem: Item {}
                        background: Rectangle {
                            radius: 6
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.oklch(0.88, 0.01, 80)
                            Text {
                                anchors.centerIn: parent
                                text: confirmed.texts.done
                                font: Theme.font(15, Font.DemiBold)
                                color: Theme.oklch(0.28, 0.01, 80)
                            }
                        }
                    }
                }
            }
        }
    }

    // The payment form, over the card.
    Customers.PaymentModal {
        id: payment
        objectName: "confirmedPaymentModal"
        anchors.fill: parent
        visible: isPresented
        context: root.context
        isPresented: confirmed.paymentShown
        shopName: confirmed.shopName
        balance: confirmed.balance
        orderId: confirmed.paymentOrderId
        customerId: confirmed.paymentShopId
        onDismissRequested: confirmed.payOpen = false
    }
}
