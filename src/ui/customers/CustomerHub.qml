import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// CustomerHub: the screen of one customer, shown as a full-screen cover (FullScreenPage) for the
// active customer: the navigation bar (close, name, edit), the header card with the debt line,
// the quick actions, the overview and activity tabs, the payment modal over it, the country-code
// question and the customer editor pushed on its own stack.
//
//   context: QtObject        (required) the AppContext
//   shopId: string           the customer shown; "" (default) shows AppState's active customer,
//                            for whom the shell presents the hub
//   signal dismissRequested()  "إغلاق" or "بيع": the owner clears its cover flag ("بيع" leaves
//                            the rep at this customer's order workspace)
//   function dismiss()       Escape on its cover: the customer editor's back while it is pushed,
//                            else "إغلاق"
Rectangle {
    id: root
    objectName: "customerHub"
    required property QtObject context
    property string shopId
    signal dismissRequested()

    function dismiss() {
        if (hub.editingCustomerId === "")
            root.dismissRequested();
        else if (hubEditor.item)
            hubEditor.item.dismiss();
    }

    color: Theme.paper

    CustomerHubModel {
        id: hub
        context: root.context
        shopId: root.shopId
    }

    Item {
        id: page
        anchors.fill: parent
        visible: hub.editingCustomerId === ""

        // Navigation bar: close at the leading edge, the name inline, edit at the trailing edge.
        Rectangle {
            id: navBar
            width: parent.width
            height: 52
            color: Theme.surface
            T.AbstractButton {
                objectName: "hubClose"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: closeText.implicitWidth + 16
                implicitHeight: 44
                onClicked: root.dismissRequested()
                contentItem: Text {
                    id: closeText
                    text: CustomersText.t.close
                    font: Theme.font(16)
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                objectName: "hubTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 200)
                elide: Text.ElideRight
                text: hub.shopName
                font: Theme.font(16, Font.DemiBold)
                color: Theme.ink
            }
            T.AbstractButton {
                objectName: "hubEdit"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 44
                implicitHeight: 44
                Accessible.name: CustomersText.t.editCustomerLabel
                onClicked: hub.edit()
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "edit"
                        size: 18
                        color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                    }
                }
            }
        }

        // Header card: identity row and the action row.
        Rectangle {
            id: headerCard
            objectName: "hubHeaderCard"
            anchors.top: navBar.bottom
            width: parent.width
            height: headerColumn.implicitHeight + 24 + 1
            color: Theme.surface
            Column {
                id: headerColumn
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 13
                Row {
                    width: parent.width
                    spacing: 12
                    ShopMark {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 44
                        shop: hub.mark
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 56
                        spacing: 3
                        Text {
                            objectName: "hubSubtitle"
                            visible: hub.subtitle !== ""
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            text: hub.subtitle
                            font: Theme.font(12.5)
                            color: Theme.ink3
                        }
                        // The dot and the amount, then the status beside them while the line
                        // holds all three, under them (from the leading edge) when it does not.
                        Flow {
                            id: debtLine
                            objectName: "hubDebtLine"
                            width: parent.width
                            spacing: 6
                            Accessible.role: Accessible.StaticText
                            Accessible.name: hub.debtLabel
                            Row {
                                id: debtAmountRow
                                spacing: 6
                                // The amount at 19 while it fits beside its dot; a longer one
                                // comes down to the line's width, never below the status's size.
                                TextMetrics {
                                    id: debtMetrics
                                    font: Theme.font(19, Font.Bold)
                                    text: debtAmount.text
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 8
                                    height: 8
                                    radius: 4
                                    color: hub.inDebt || hub.balanceRefused ? Theme.danger
                                                                            : Theme.ok
                                }
                                Money {
                                    id: debtAmount
                                    objectName: "hubDebtAmount"
                                    visible: !hub.balanceRefused
                                    anchors.verticalCenter: parent.verticalCenter
                                    value: hub.shownAmount
                                    font: Theme.font(Math.max(11.5, Math.min(19, Math.floor(
                                              19 * (debtLine.width - 14 - 2)
                                              / Math.max(1, debtMetrics.advanceWidth)))), Font.Bold)
                                    color: hub.inDebt ? Theme.danger : Theme.ok
                                }
                            }
                            Text {
                                objectName: "hubDebtStatus"
                                height: debtAmountRow.height
                                verticalAlignment: Text.AlignVCenter
                                text: hub.debtStatus
                                font: Theme.font(hub.balanceRefused ? 15 : 11.5, Font.DemiBold)
                                color: hub.balanceRefused ? Theme.danger : Theme.ink3
                            }
                        }
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    HubChip {
                        objectName: "hubSell"
                        primary: true
                        iconName: "cart"
                        title: CustomersText.t.sell
                        onClicked: root.dismissRequested()
                    }
                    HubChip {
                        objectName: "hubPay"
                        visible: hub.showsPay
                        iconName: "banknote"
                        title: CustomersText.t.pay
                        onClicked: hub.payOpen = true
                    }
                    HubChip {
                        objectName: "hubCall"
                        visible: hub.showsCall
                        iconName: "phone"
                        title: CustomersText.t.call
                        onClicked: hub.call()
                    }
                    HubChip {
                        objectName: "hubWhatsApp"
                        visible: hub.showsWhatsApp
                        iconName: "message"
                        title: CustomersText.t.whatsApp
                        onClicked: hub.chat()
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.lineSoft
            }
        }

        // Tab bar.
        Rectangle {
            id: tabBar
            anchors.top: headerCard.bottom
            width: parent.width
            height: 48
            color: Theme.sunken
            Row {
                id: tabRow
                anchors.fill: parent
                anchors.margins: 4
                spacing: 2
                Repeater {
                    model: hub.tabs
                    delegate: T.AbstractButton {
                        id: tabButton
                        required property var modelData
                        readonly property bool selected: hub.tab === modelData.key
                        objectName: "hubTab_" + modelData.key
                        width: (tabRow.width - 2) / 2
                        height: tabRow.height
                        Accessible.name: modelData.title
                        Accessible.selected: selected
                        onClicked: hub.tab = modelData.key
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 7
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: tabButton.modelData.icon
                                    size: 15
                                    color: tabButton.selected ? Theme.ink : Theme.ink3
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: tabButton.modelData.title
                                    font: Theme.font(13.5, Font.DemiBold)
                                    color: tabButton.selected ? Theme.ink : Theme.ink3
                                }
                            }
                        }
                        background: Rectangle {
                            radius: 4
                            color: tabButton.selected ? Theme.surface : "transparent"
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.lineSoft
            }
        }

        // The current tab's content.
        Loader {
            objectName: "hubContent"
            anchors.top: tabBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            sourceComponent: hub.tab === "overview" ? overviewTab : activityTab
        }
    }

    Component {
        id: overviewTab
        CustomerOverview {
            context: root.context
            shopId: hub.shownShopId
        }
    }
    Component {
        id: activityTab
        ActivityFeed {
            objectName: "customerActivity"
            context: root.context
            shopId: hub.shownShopId
        }
    }

    // The customer editor, pushed over the hub's page.
    Loader {
        id: hubEditor
        anchors.fill: parent
        active: hub.editingCustomerId !== ""
        sourceComponent: CustomerEditor {
            context: root.context
            customerId: hub.editingCustomerId
            onDismissRequested: hub.editorClosed()
        }
    }

    PaymentModal {
        objectName: "hubPayment"
        anchors.fill: parent
        context: root.context
        isPresented: hub.payOpen
        shopName: hub.shopName
        balance: hub.balance
        onDismissRequested: hub.payOpen = false
    }

    CountryCodeDialog {
        anchors.fill: parent
        open: hub.waPickerOpen
        onChosen: (code) => hub.chooseDialCode(code)
    }
}
