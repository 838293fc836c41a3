import QtQuick
import Dz.Kit
import Dz.Customers
import Dz.Order

// ActivityFeed: the activity tab of the customer hub. The header with the counts, the orders
// and payments of the active customer as one card of entries (a page at a time, the next page
// added as the rep scrolls near the end), and the presentations the entries ask for: the
// cancel-order and delete-payment confirmations, the order editor cover and the payment editor.
//
//   context: QtObject        (required) the AppContext
//   shopId: string           the customer of the hub
Rectangle {
    id: root
    required property QtObject context
    property string shopId

    color: Theme.paper

    ActivityFeedModel {
        id: feedModel
        context: root.context
        shopId: root.shopId
    }

    Flickable {
        id: page
        objectName: "activityPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // The next page joins before the rep reaches the end.
        onContentYChanged: if (feedModel.hasMore && contentY + height > contentHeight - 600) feedModel.showMore()

        Column {
            id: column
            y: 20
            x: (page.width - width) / 2
            width: Math.min(920, page.width - 48)
            spacing: 18

            Item {
                width: parent.width
                height: Math.max(sectionTitle.implicitHeight, counts.implicitHeight)
                SectionTitle {
                    id: sectionTitle
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: CustomersText.t.tabActivity
                }
                Text {
                    id: counts
                    objectName: "activityCounts"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: feedModel.countsText
                    font: Theme.font(12.5)
                    color: Theme.ink3
                }
            }

            Rectangle {
                objectName: "activityEmpty"
                visible: feedModel.isEmpty
                width: parent.width
                height: emptyView.implicitHeight
                radius: 9
                color: Theme.surface
                border.width: 1
                border.color: Theme.lineSoft
                EmptyStateView {
                    id: emptyView
                    anchors.fill: parent
                    icon: "receipt"
                    title: CustomersText.t.feedEmptyTitle
                    subtitle: CustomersText.t.feedEmptySubtitle
                    iconColor: Theme.ink4
                }
            }

            Rectangle {
                objectName: "activityCard"
                visible: !feedModel.isEmpty
                width: parent.width
                height: entriesColumn.height + 2
                radius: 9
                color: Theme.surface
                clip: true
                Column {
                    id: entriesColumn
                    y: 1
                    width: parent.width
                    Repeater {
                        model: feedModel.entries
                        delegate: Loader {
                            id: entryLoader
                            required property var entry
                            required property string kind
                            required property int index
                            width: entriesColumn.width
                            sourceComponent: kind === "order" ? orderEntry : paymentEntry
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.lineSoft
                }
            }
        }
    }

    Component {
        id: orderEntry
        ActivityOrderEntry {
            context: root.context
            feed: feedModel
            entry: parent ? parent.entry : ({})
            objectName: "orderEntry_" + (parent ? parent.index : 0)
        }
    }
    Component {
        id: paymentEntry
        ActivityPaymentEntry {
            feed: feedModel
            entry: parent ? parent.entry : ({})
            objectName: "paymentEntry_" + (parent ? parent.index : 0)
        }
    }

    ConfirmDialog {
        objectName: "cancelOrderDialog"
        anchors.fill: parent
        open: feedModel.cancelOpen
        title: CustomersText.t.cancelOrderTitle
        message: feedModel.cancelMessage
        actionTitle: CustomersText.t.confirmCancel
        cancelTitle: CustomersText.t.back
        onAccepted: feedModel.confirmCancel()
        onDismissRequested: feedModel.dismissCancel()
    }

    // The order editor covers the whole screen, hub included, so that nothing of the hub takes
    // a tap while it is open: it lies in the cover layer of the nearest ancestor that offers one
    // (the main shell's, under its toasts), else over the window's content.
    readonly property Item coverHost: coverLayerOf(root.parent, root.Window.contentItem)
    function coverLayerOf(from, fallback) {
        for (let item = from; item; item = item.parent) {
            if (item.coverLayer)
                return item.coverLayer;
        }
        return fallback ? fallback : root;
    }

    FullScreenPage {
        objectName: "activityOrderEditorCover"
        parent: root.coverHost
        anchors.fill: parent
        z: 1
        LayoutMirroring.enabled: root.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        open: feedModel.editingOrderId !== ""
        // Escape closes it as its "×" does: the order left as it was.
        cancels: true
        onDismissRequested: contentItem.model.close()
        EditOrderScreen {
            context: root.context
            orderId: feedModel.editingOrderId
            shopId: root.shopId
            onCloseRequested: feedModel.orderEditorClosed()
        }
    }

    ConfirmDialog {
        objectName: "deletePaymentDialog"
        anchors.fill: parent
        open: feedModel.deleteOpen
        title: CustomersText.t.deletePaymentTitle
        message: feedModel.deleteMessage
        actionTitle: CustomersText.t.confirmDelete
        cancelTitle: CustomersText.t.back
        onAccepted: feedModel.confirmDeletePayment()
        onDismissRequested: feedModel.dismissDeletePayment()
    }

    PaymentModal {
        objectName: "activityPaymentEditor"
        anchors.fill: parent
        context: root.context
        isPresented: feedModel.editingPaymentId !== ""
        editingPaymentId: feedModel.editingPaymentId
        shopName: feedModel.shopName
        balance: feedModel.paymentBalance
        onDismissRequested: feedModel.paymentEditorClosed()
    }
}
