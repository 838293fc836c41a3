import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Order
import Dz.Shell
import Dz.Scanning
import Dz.Van
import Dz.Settings
import Dz.Admin
import Dz.Customers as Customers
import Dz.Catalog as Catalog

// The signed-in screen: the header, the image banner, the customer strip (regular width, a
// customer active) and the console, with the floating cart button and the drawers of the
// compact layout, and above them every menu, overlay and cover, in that order, and the questions
// the app asks above them all; the root view shows the toasts over every screen, and the wipe
// overlay and the wipe dialogs go to the root's layer above the toasts. Its model holds every
// presentation flag.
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
    // The floating cart button's distance from the bottom edge.
    readonly property real cartButtonGap: 16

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
            // The floating cart button stands over the console's end: the catalogue keeps its
            // footprint free under its last row.
            catalogBottomInset: shellModel.cartButtonRoom ? cartButton.implicitHeight + screen.cartButtonGap : 0
        }
    }

    CardShadow {
        target: cartButton
        offset: 6
        blur: 14
        strength: 0.35
        color: cartButton.accent
        radius: cartButton.height / 2
    }
    FloatingCartButton {
        id: cartButton
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shellModel.cartButtonShown ? screen.cartButtonGap : -height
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
        // Nothing behind the open menu scrolls.
        onWheel: (wheel) => wheel.accepted = true
    }
    CardShadow {
        target: contextMenu
        offset: 10
        blur: 20
        strength: 0.18
    }
    // It fades in while it drops from a little above its place, and leaves the same way.
    ContextMenuCard {
        id: contextMenu
        anchors.top: parent.top
        anchors.topMargin: 56
        anchors.left: parent.left
        anchors.leftMargin: 14
        // Clear of the window's bottom edge, as far as its shadow.
        maxHeight: screen.height - anchors.topMargin - 14
        enabled: shellModel.contextOpen
        opacity: shellModel.contextOpen ? 1 : 0
        visible: shellModel.contextOpen || opacity > 0
        transform: Translate {
            y: -12 * (1 - contextMenu.opacity)
        }
        shell: shellModel
        model: headerState
        Behavior on opacity {
            NumberAnimation {
                duration: 160
                easing.type: Easing.OutCubic
            }
        }
    }

    // The sync panel under the sync pill; on a short window it scrolls inside the popover's card.
    Popover {
        objectName: "syncPopover"
        anchors.fill: parent
        open: shellModel.syncOpen
        anchorItem: header.syncPill
        // Under "sync now".
        contentEndMargin: 12
        onDismissRequested: shellModel.syncOpen = false
        // 360 points wide where the window has the room, as high as its rows.
        Item {
            implicitWidth: 360
            implicitHeight: syncPanel.implicitHeight
            SyncPanel {
                id: syncPanel
                width: parent.width
                context: screen.context
            }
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

    // The full-screen covers. The presenter puts the cover opened last on top, whatever the
    // order here; each cover's content is made on opening and destroyed once it has left.
    // Escape closes a cover as the close of its content does; the web screens' covers hand
    // it to their page instead.
    CoverPresenter {
        objectName: "shellCovers"
        anchors.fill: parent

        FullScreenPage {
            objectName: "customerHubCover"
            open: shellModel.customerHubOpen
            cancels: true
            onDismissRequested: contentItem.dismiss()
            Customers.CustomerHub {
                context: screen.context
                shopId: shellModel.activeShopId
                onDismissRequested: shellModel.customerHubOpen = false
            }
        }
        FullScreenPage {
            objectName: "scannerCover"
            open: shellModel.scanOpen
            cancels: true
            onDismissRequested: contentItem.closeRequested()
            ScannerView {
                context: screen.context
                camera: screen.context.camera
                shopId: shellModel.activeShopId
                onCloseRequested: shellModel.scanOpen = false
            }
        }
        FullScreenPage {
            objectName: "settingsCover"
            open: shellModel.settingsConsoleOpen
            cancels: true
            onDismissRequested: contentItem.dismiss()
            SettingsConsole {
                context: screen.context
                onCloseRequested: shellModel.settingsConsoleOpen = false
            }
        }
        FullScreenPage {
            objectName: "customersCover"
            open: shellModel.customersOpen
            cancels: true
            onDismissRequested: contentItem.dismiss()
            CustomersConsole {
                context: screen.context
                onCloseRequested: shellModel.customersOpen = false
            }
        }
        FullScreenPage {
            objectName: "newProductCover"
            open: shellModel.newProductOpen
            cancels: true
            onDismissRequested: contentItem.model.requestCancel()
            Catalog.ProductEditorView {
                context: screen.context
                isNew: true
                onDismissed: shellModel.newProductOpen = false
            }
        }
        FullScreenPage {
            objectName: "reportsCover"
            open: shellModel.reportsOpen
            ReportsWebScreen {
                context: screen.context
                onDismissed: shellModel.reportsOpen = false
            }
        }
        FullScreenPage {
            objectName: "receivingCover"
            open: shellModel.receivingWebOpen
            ReceivingWebScreen {
                context: screen.context
                onDismissed: shellModel.receivingWebOpen = false
            }
        }
        // A customer saved here becomes the active one; the cart drawer closes.
        FullScreenPage {
            objectName: "newCustomerCover"
            open: shellModel.newCustomerOpen
            cancels: true
            onDismissRequested: contentItem.dismiss()
            Customers.CustomerEditor {
                context: screen.context
                isNew: true
                showsCancelButton: true
                opensCreated: true
                onCreated: shellModel.customerChosen()
                onDismissRequested: shellModel.newCustomerOpen = false
            }
        }
    }

    // Covers that screens inside the console raise over the whole shell (the catalogue's
    // product editor), under the toasts.
    readonly property Item coverLayer: coverLayer
    Item {
        id: coverLayer
        objectName: "shellCoverLayer"
        anchors.fill: parent
    }

    // The questions the app asks (the payment prompts, raised by a payment or an order edit made
    // anywhere): above whatever the rep has open, every cover and the covers the screens raise
    // included, so a question shows over the screen whose edit raised it, as it is asked; under
    // the root's toasts.
    Item {
        id: questionLayer
        objectName: "shellQuestionLayer"
        anchors.fill: parent

        ConfirmDialog {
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
        ConfirmDialog {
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
    }

    // The wipe overlay and the wipe dialogs lie above everything, the root's toasts included.
    readonly property Item topLayer: {
        for (let item = screen.parent; item; item = item.parent) {
            if (item.topLayer)
                return item.topLayer;
        }
        return screen;
    }

    WipeOverlay {
        parent: screen.topLayer
        anchors.fill: parent
        visible: shellModel.wiping
        label: shellModel.texts.wiping
    }

    // The logout-and-wipe dialogs.
    ConfirmDialog {
        objectName: "wipeDialog"
        parent: screen.topLayer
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
    ConfirmDialog {
        objectName: "unsyncedWipeDialog"
        parent: screen.topLayer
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
