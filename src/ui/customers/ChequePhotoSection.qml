import QtQuick
import QtQuick.Dialogs
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// ChequePhotoSection: the cheque photo of a new cheque payment, inside the payment modal. The
// dashed placeholder opens the picker; with a photo, the card shows its thumbnail with retake
// and remove. It keeps no state: the photo and the picker belong to the payment modal's model.
// Where the app gives no picture picker, the file dialog opens here.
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
