import QtQuick
import QtQuick.Templates as T
import QtQuick.Dialogs
import Dz.Kit
import Dz.Settings

// The receipt logo section of the general settings page: the title, the "print the logo"
// switch and the logo box: the synced logo read-only, the attached local logo with replace and
// remove, or the upload area. Picks go through the model's file picker.
//
//   context: QtObject (required)   the window's AppContext
//   general: GeneralSettingsModel  the page's model (the receipt switch)
Column {
    id: section
    required property QtObject context
    property GeneralSettingsModel general
    spacing: 8

    ReceiptLogoModel {
        id: logo
        context: section.context
    }

    Text {
        width: parent.width
        text: SettingsTexts.text.logoTitle
        horizontalAlignment: Text.AlignLeft
        font: Theme.font(12.5, Font.DemiBold)
        color: Theme.ink
    }
    ReceiptSwitchRow {
        objectName: "showReceiptLogo"
        width: parent.width
        label: SettingsTexts.text.showReceiptLogoLabel
        checked: section.general ? section.general.showReceiptLogo : false
        editable: !logo.synced
        stateText: section.general ? section.general.showReceiptLogoState : ""
        onToggled: on => section.general.showReceiptLogo = on
    }

    component Thumbnail: Rectangle {
        width: 104
        height: 66
        radius: 4
        color: Theme.sunken
        border.color: Theme.line
        clip: true
        Image {
            anchors.fill: parent
            anchors.margins: 1
            source: logo.logoSource
            fillMode: Image.PreserveAspectFit
            asynchronous: false
        }
    }

    component SmallButton: T.AbstractButton {
        id: small
        property string iconName
        property string title
        property color tone: Theme.ink2
        implicitHeight: 30
        implicitWidth: smallRow.implicitWidth + 22
        contentItem: Item {
            Row {
                id: smallRow
                anchors.centerIn: parent
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: small.iconName
                    size: 14
                    color: small.tone
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: small.title
                    font: Theme.font(12, Font.DemiBold)
                    color: small.tone
                }
            }
        }
        background: Rectangle {
            radius: 4
            color: Theme.surface
            border.color: Theme.line
        }
    }

    // Synced: the platform's logo, read-only.
    Rectangle {
        objectName: "syncedLogoBox"
        visible: logo.synced
        width: parent.width
        height: syncedRow.implicitHeight + 22
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        Row {
            id: syncedRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 11
            anchors.verticalCenter: parent.verticalCenter
            spacing: 13
            Thumbnail {
                objectName: "syncedLogoThumbnail"
                visible: logo.hasLogo
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Graphic
                Accessible.name: SettingsTexts.text.syncedLogoLabel
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (logo.hasLogo ? 104 + 13 : 0)
                wrapMode: Text.Wrap
                text: SettingsTexts.text.syncedLogoNote
                horizontalAlignment: Text.AlignLeft
                font: Theme.font(11.5)
                color: Theme.ink3
            }
        }
    }

    // Local, with a logo: the attached box.
    Rectangle {
        objectName: "attachedLogoBox"
        visible: !logo.synced && logo.hasLogo
        width: parent.width
        height: attachedRow.implicitHeight + 22
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        Row {
            id: attachedRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 11
            anchors.verticalCenter: parent.verticalCenter
            spacing: 13
            Thumbnail {
                objectName: "logoThumbnail"
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 104 - 13
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkCircle"
                        size: 16
                        color: Theme.oklch(0.50, 0.10, 145)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: SettingsTexts.text.logoAttached
                        font: Theme.font(13.5, Font.Bold)
                        color: Theme.ink
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: SettingsTexts.text.logoAttachedNote
                    horizontalAlignment: Text.AlignLeft
                    font: Theme.font(11.5)
                    color: Theme.ink3
                }
                Item { width: 1; height: 4 }
                Row {
                    width: parent.width
                    spacing: 8
                    SmallButton {
                        objectName: "replaceLogo"
                        iconName: "camera"
                        title: SettingsTexts.text.replace
                        Accessible.name: SettingsTexts.text.replaceLabel
                        onClicked: logo.pick()
                    }
                    SmallButton {
                        objectName: "removeLogo"
                        iconName: "trash"
                        title: SettingsTexts.text.remove
                        tone: Theme.oklch(0.55, 0.15, 30)
                        Accessible.name: SettingsTexts.text.removeLabel
                        onClicked: logo.remove()
                    }
                }
            }
        }
    }

    // Local, without a logo: the upload area.
    T.AbstractButton {
        id: upload
        objectName: "logoUpload"
        visible: !logo.synced && !logo.hasLogo
        width: parent.width
        implicitHeight: Math.max(116, uploadColumn.implicitHeight) + 36
        Accessible.name: SettingsTexts.text.uploadTitle
        Accessible.description: SettingsTexts.text.uploadHint
        onClicked: logo.pick()
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.sunken
            }
            // The dashed outline, drawn inside the edge: 1.5 wide, 5-point dashes and gaps.
            Canvas {
                id: dashes
                anchors.fill: parent
                property color tone: Theme.oklch(0.78, 0.012, 80)
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.strokeStyle = tone;
                    ctx.lineWidth = 1.5;
                    ctx.setLineDash([5 / 1.5, 5 / 1.5]);
                    const inset = 0.75, r = 6 - inset;
                    const w = width - 2 * inset, h = height - 2 * inset;
                    ctx.beginPath();
                    ctx.roundedRect(inset, inset, w, h, r, r);
                    ctx.stroke();
                }
            }
        }
        contentItem: Item {
            Column {
                id: uploadColumn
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
                    text: SettingsTexts.text.uploadTitle
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.ink2
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: SettingsTexts.text.uploadHint
                    font: Theme.font(12)
                    color: Theme.ink3
                }
            }
        }
    }

    // The file dialog behind the app's own picker.
    FileDialog {
        id: dialog
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"]
        onAccepted: logo.dialog.chosen(selectedFile)
        onRejected: logo.dialog.cancelled()
    }
    Connections {
        target: logo.dialog
        function onOpenRequested() { dialog.open() }
    }
}
