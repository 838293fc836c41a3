import QtQuick
import QtQuick.Dialogs
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// ChequePhotoSection: the cheque photo of a new cheque payment, inside the payment modal. The
// dashed placeholder opens the full-screen picture taker (the camera); with a photo, the card
// shows its thumbnail with retake and remove. It keeps no state: the photo and the taker's flag
// belong to the payment modal's model. Where the camera cannot be used the photo library is
// asked instead: the app's picture picker, or the file dialog that opens here.
//
//   payment: PaymentModalModel  (required) the modal's model
Column {
    id: section
    required property QtObject payment
    spacing: 8

    FieldLabel { text: CustomersText.t.chequePhotoLabel }

    // No photo: the dashed placeholder.
    T.AbstractButton {
        id: placeholder
        objectName: "chequeCapture"
        visible: !section.payment.hasChequePhoto
        width: parent.width
        implicitHeight: Math.max(116, placeholderColumn.implicitHeight + 36)
        Accessible.name: CustomersText.t.captureCheque
        Accessible.description: CustomersText.t.captureChequeHint
        onClicked: section.payment.capturePhoto()
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.sunken
            }
            // The dashed border, 1.5 wide, 5 drawn and 5 left out, inside the edge.
            Canvas {
                anchors.fill: parent
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.strokeStyle = Theme.lineStrong;
                    ctx.lineWidth = 1.5;
                    ctx.setLineDash([5 / 1.5, 5 / 1.5]);
                    const inset = 0.75;
                    const r = 6 - inset;
                    const w = width - 2 * inset;
                    const h = height - 2 * inset;
                    ctx.beginPath();
                    ctx.roundedRect(inset, inset, w, h, r, r);
                    ctx.stroke();
                }
            }
        }
        contentItem: Item {
            Column {
                id: placeholderColumn
                anchors.centerIn: parent
                width: parent.width - 36
                spacing: 6
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "camera"
                    size: 26
                    color: Theme.ink3
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: CustomersText.t.captureCheque
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.ink2
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: CustomersText.t.captureChequeSubtitle
                    font: Theme.font(12)
                    color: Theme.ink3
                }
            }
        }
    }

    // A photo: the card with the thumbnail, the texts and the two buttons.
    Rectangle {
        objectName: "chequeCard"
        visible: section.payment.hasChequePhoto
        width: parent.width
        height: cardRow.implicitHeight + 22
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        border.width: 1

        Row {
            id: cardRow
            x: 11
            y: 11
            width: parent.width - 22
            spacing: 13

            Rectangle {
                width: 104
                height: 66
                radius: 4
                color: Theme.sunken
                border.color: Theme.line
                border.width: 1
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    objectName: "chequeThumbnail"
                    anchors.fill: parent
                    anchors.margins: 1
                    source: section.payment.chequeThumbnail
                    fillMode: Image.PreserveAspectCrop
                    clip: true
                    asynchronous: false
                }
            }
            Column {
                width: parent.width - 104 - 13
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    anchors.left: parent.left
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkCircle"
                        size: 16
                        color: Theme.ok
                    }
                    Text {
                        objectName: "chequeAttached"
                        text: CustomersText.t.chequeAttached
                        font: Theme.font(13.5, Font.Bold)
                        color: Theme.ink
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: CustomersText.t.chequeUploadsWithPayment
                    font: Theme.font(11.5)
                    color: Theme.ink3
                }
                Item { width: 1; height: 4 }
                Flow {
                    width: parent.width
                    spacing: 8
                    CardButton {
                        objectName: "chequeRetake"
                        iconName: "camera"
                        title: CustomersText.t.retake
                        tint: Theme.ink2
                        onClicked: section.payment.capturePhoto()
                    }
                    CardButton {
                        objectName: "chequeRemove"
                        iconName: "trash"
                        title: CustomersText.t.remove
                        tint: Theme.danger
                        onClicked: section.payment.removePhoto()
                    }
                }
            }
        }
    }

    // The picture taker covers the whole screen, not the modal's card: it lies in the cover
    // layer of the nearest ancestor that offers one (the main shell's, under its toasts), else
    // over the window's content. A fresh camera is made for each opening.
    readonly property Item coverHost: coverLayerOf(section.parent, section.Window.contentItem)
    function coverLayerOf(from, fallback) {
        for (let item = from; item; item = item.parent) {
            if (item.coverLayer)
                return item.coverLayer;
        }
        return fallback ? fallback : section;
    }

    FullScreenPage {
        objectName: "chequeCaptureCover"
        parent: section.coverHost
        anchors.fill: parent
        z: 1
        LayoutMirroring.enabled: section.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        open: section.payment.showCapture
        // Escape closes it as its "×" does: no photo, an earlier one kept.
        cancels: true
        onDismissRequested: if (contentItem.item) contentItem.item.cancel()
        Loader {
            id: taker
            Component.onCompleted: setSource("qrc:/qt/qml/Dz/Scanning/ImageCaptureView.qml",
                                             { camera: section.payment.context
                                                       ? section.payment.context.camera : null })
            Connections {
                target: taker.item
                function onCaptured(picture) { section.payment.cameraCaptured(picture); }
                function onLibraryRequested() { section.payment.cameraUnavailable(); }
            }
        }
    }

    // The file dialog of a device without a picture picker or a desktop dialog of the app's own.
    Loader {
        active: section.payment.fileDialog !== null && section.payment.fileDialog.open
                && !section.payment.fileDialog.desktopDialog
        sourceComponent: FileDialog {
            fileMode: FileDialog.OpenFile
            nameFilters: ["*.jpg *.jpeg *.png *.heic *.webp"]
            onAccepted: section.payment.fileDialog.choose(selectedFile)
            onRejected: section.payment.fileDialog.cancel()
            Component.onCompleted: open()
        }
    }
}
