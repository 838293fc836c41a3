import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Order
import Dz.Shell
import Dz.Scanning
import Dz.Van
import Dz.Settings
import Dz.Admin

// The signed-in screen: the header, the image banner, the customer strip (regular width, a
// customer active) and the console, with the floating cart button and the drawers of the
// compact layout, and above them every menu, overlay, prompt, cover, the wipe overlay and the
// wipe dialogs, in that order (the root view shows the toasts over every screen). Its model
// holds every presentation flag.
Item {
    id: screen
    objectName: "mainShell"
    // The AppContext of the window.
    required property QtObject context
    readonly property MainShellModel model: shellModel
    readonly property ShellHeaderModel headerModel: header.model
    // True from the first turn after creation: the width is known, so layout changes from then
    // on are the rep's and animate; the first layout does not.
    property bool settled: false
    Component.onCompleted: Qt.callLater(() => screen.settled = true)

    MainShellModel {
        id: shellModel
        context: screen.context
        width: screen.width
    }
    ShellHeaderModel {
        id: headerState
        context: screen.context
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    // The main column.
    ColumnLayout {
        id: column
        objectName: "shellColumn"
        anchors.fill: parent
        spacing: 0
        // Covered by an open drawer: hidden from accessibility.
        Accessible.ignored: shellModel.columnCovered

        ShellHeader {
            id: header
            Layout.fillWidth: true
            context: screen.context
            shell: shellModel
            model: headerState
        }
        ImageSyncBanner {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            context: screen.context
        }
        CustomerStrip {
            visible: shellModel.hasActiveShop && !shellModel.compact
            Layout.fillWidth: true
            shell: shellModel
            model: headerState
        }
        ConsoleView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            context: screen.context
            shell: shellModel
            shopId: shellModel.activeShopId
        }
    }

    FloatingCartButton {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shellModel.cartButtonShown ? 16 : -height
        opacity: shellModel.cartButtonShown ? 1 : 0
        visible: opacity > 0
        shell: shellModel
        Behavior on anchors.bottomMargin {
            enabled: screen.settled
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }
        Behavior on opacity {
            enabled: screen.settled
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }
    }

    // The drawer layer (compact width only).
    OrderCartDrawer {
        anchors.fill: parent
        context: screen.context
        cartOpen: shellModel.compact && !shellModel.moveMode && shellModel.cartOpen
        onCartOpenRequested: open => shellModel.cartOpen = open
        onSelectCustomerRequested: shellModel.pickerOpen = true
    }
    LoadListDrawer {
        anchors.fill: parent
        visible: shellModel.compact && shellModel.moveMode && opacity > 0
        context: screen.context
        open: shellModel.loadListOpen
        onDismissRequested: shellModel.loadListOpen = false
    }

    // The context menu: an invisible scrim that closes it, and its card under the header.
    MouseArea {
        objectName: "contextScrim"
        anchors.fill: parent
        visible: shellModel.contextOpen
        onClicked: shellModel.contextOpen = false
    }
    ContextMenuCard {
        anchors.top: parent.top
        anchors.topMargin: 56
        anchors.left: parent.left
        anchors.leftMargin: 14
        visible: shellModel.contextOpen
        shell: shellModel
        model: headerState
    }

    // The sync panel under the sync pill.
    ShellPopover {
        objectName: "syncPopover"
        anchors.fill: parent
        open: shellModel.syncOpen
        anchorItem: header.syncPill
        onDismissRequested: shellModel.syncOpen = false
        SyncPanel {
            context: screen.context
        }
    }

    // Overlays of the other families.
    ClientPickerModal {
        anchors.fill: parent
        context: screen.context
        open: shellModel.pickerOpen
        onDismissRequested: shellModel.pickerOpen = false
        onCustomerSelected: shellModel.customerChosen()
        onCreateNewRequested: shellModel.newCustomerOpen = true
        onManageRequested: shellModel.customersOpen = true
    }
    PaymentModal {
        anchors.fill: parent
        context: screen.context
        shopId: shellModel.activeShopId
        shopName: headerState.shopName
        balance: headerState.ledgerBalance
        open: shellModel.paymentShown
        onDismissRequested: shellModel.payOpen = false
    }
    OrderConfirmedModal {
        anchors.fill: parent
        context: screen.context
    }

    // The payment prompts the app state raises.
    ShellConfirmDialog {
        objectName: "forgivenessDialog"
        anchors.fill: parent
        open: shellModel.forgivenessShown
        title: shellModel.texts.forgiveTitle
        message: shellModel.forgivenessMessage
        actionTitle: shellModel.forgivenessAction
        destructive: false
        cancelTitle: shellModel.texts.ignore
        onAccepted: shellModel.forgiveRemainder()
        onDismissRequested: shellModel.dismissForgiveness()
    }
    ShellConfirmDialog {
        objectName: "paymentAdjustDialog"
        anchors.fill: parent
        open: shellModel.paymentAdjustShown
        title: shellModel.texts.adjustTitle
        message: shellModel.paymentAdjustMessage
        actionTitle: shellModel.paymentAdjustAction
        destructive: false
        cancelTitle: shellModel.texts.ignore
        onAccepted: shellModel.adjustPayment()
        onDismissRequested: shellModel.dismissPaymentAdjust()
    }

    // The full-screen covers, in the order they are attached. Each is drawn only while open:
    // the kit's page otherwise shows while it slides away from its first layout.
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.customerHubOpen
        CustomerDetailHub {
            context: screen.context
            shopId: shellModel.activeShopId
            onCloseRequested: shellModel.customerHubOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.scanOpen
        ScannerView {
            context: screen.context
            camera: screen.context.camera
            shopId: shellModel.activeShopId
            onCloseRequested: shellModel.scanOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.settingsConsoleOpen
        SettingsConsole {
            context: screen.context
            onCloseRequested: shellModel.settingsConsoleOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.customersOpen
        CustomersConsole {
            context: screen.context
            onCloseRequested: shellModel.customersOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.newProductOpen
        ProductDetailHub {
            context: screen.context
            onCloseRequested: shellModel.newProductOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.reportsOpen
        ReportsWebScreen {
            context: screen.context
            onDismissed: shellModel.reportsOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.receivingWebOpen
        ReceivingWebScreen {
            context: screen.context
            onDismissed: shellModel.receivingWebOpen = false
        }
    }
    FullScreenPage {
        anchors.fill: parent
        visible: open
        open: shellModel.newCustomerOpen
        CustomerEditModal {
            context: screen.context
            onCloseRequested: shellModel.newCustomerOpen = false
            onCreated: shellModel.customerChosen()
        }
    }

    WipeOverlay {
        anchors.fill: parent
        visible: shellModel.wiping
        label: shellModel.texts.wiping
    }

    // The logout-and-wipe dialogs.
    ShellConfirmDialog {
        objectName: "wipeDialog"
        anchors.fill: parent
        open: shellModel.confirmWipe
        title: shellModel.texts.wipeTitle
        message: shellModel.texts.wipeMessage
        actionTitle: shellModel.texts.wipeAction
        actionEnabled: !shellModel.wiping
        cancelTitle: shellModel.texts.cancel
        onAccepted: shellModel.requestWipe(false)
        onDismissRequested: shellModel.confirmWipe = false
    }
    ShellConfirmDialog {
        objectName: "unsyncedWipeDialog"
        anchors.fill: parent
        open: shellModel.confirmUnsyncedWipe
        title: shellModel.texts.unsyncedTitle
        message: shellModel.unsyncedWipeMessage
        actionTitle: shellModel.texts.unsyncedAction
        actionEnabled: !shellModel.wiping && shellModel.unsyncedWipeArmed
        cancelTitle: shellModel.texts.cancel
        onAccepted: shellModel.requestWipe(true)
        onDismissRequested: shellModel.confirmUnsyncedWipe = false
    }
}
