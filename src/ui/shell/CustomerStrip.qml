import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell

// The bar under the header on regular width while a customer is active: the customer (opens
// the customer's details), the balance, and the record-payment button while the customer owes.
Rectangle {
    id: strip
    objectName: "customerStrip"
    property MainShellModel shell
    property ShellHeaderModel model

    implicitHeight: 64
    color: Theme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 14
        readonly property list<Item> leadingToTrailing: [customerButton, balanceBox, payButton]

        T.AbstractButton {
            id: customerButton
            objectName: "stripCustomer"
            Layout.maximumWidth: strip.width * 0.5
            Accessible.role: Accessible.Button
            Accessible.name: strip.model.stripLabel
            Accessible.description: strip.model.stripHint
            implicitWidth: customerRow.implicitWidth
            implicitHeight: customerRow.implicitHeight
            onClicked: strip.shell.customerHubOpen = true
            contentItem: RowLayout {
                id: customerRow
                spacing: 12
                readonly property list<Item> leadingToTrailing: [customerMark, customerDetails]
                ShopMark {
                    id: customerMark
                    shop: strip.model.shopColor
                    size: 42
                }
                ColumnLayout {
                    id: customerDetails
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        objectName: "stripShopName"
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: strip.model.shopName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.font(17, Font.Bold)
                        color: Theme.ink
                    }
                    RowLayout {
                        spacing: 6
                        Icon {
                            name: "mapPin"
                            size: 13
                            color: Theme.ink3
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: strip.model.shopDetail
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.font(12)
                            color: Theme.ink3
                        }
                    }
                }
            }
        }

        Rectangle {
            id: balanceBox
            objectName: "stripBalanceBox"
            implicitWidth: balanceColumn.implicitWidth + 28
            implicitHeight: balanceColumn.implicitHeight + 10
            radius: 6
            color: Theme.sunken
            border.color: Theme.line
            Column {
                id: balanceColumn
                anchors.centerIn: parent
                spacing: 1
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ViewKit.sectionTitleText(strip.model.balanceTitle)
                    font: Theme.font(10, Font.DemiBold, 0.6)
                    color: Theme.ink3
                }
                Money {
                    objectName: "stripBalance"
                    visible: !strip.model.balanceRefused
                    anchors.horizontalCenter: parent.horizontalCenter
                    value: strip.model.stripBalance
                    font: Theme.font(15, Font.Bold)
                    color: strip.model.stripDebt ? Theme.danger : Theme.ok
                }
                Text {
                    objectName: "stripBalanceRefused"
                    visible: strip.model.balanceRefused
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: strip.model.balanceRefusedText
                    font: Theme.font(13, Font.Bold)
                    color: Theme.danger
                }
            }
        }

        T.AbstractButton {
            id: payButton
            objectName: "recordPayment"
            visible: strip.model.stripDebt
            implicitWidth: payRow.implicitWidth + 32
            implicitHeight: 42
            onClicked: strip.shell.payOpen = true
            background: Rectangle {
                radius: 6
                color: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
            }
            contentItem: Item {
                Row {
                    id: payRow
                    anchors.centerIn: parent
                    spacing: 7
                    readonly property list<Item> leadingToTrailing: [payIcon, payTitle]
                    Icon {
                        id: payIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: "banknote"
                        size: 17
                        color: Theme.accentTint(0.36, 0.075, Theme.accentMoveMode)
                    }
                    Text {
                        id: payTitle
                        anchors.verticalCenter: parent.verticalCenter
                        text: strip.model.recordPaymentTitle
                        font: Theme.font(13.5, Font.Bold)
                        color: Theme.accentTint(0.36, 0.075, Theme.accentMoveMode)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
