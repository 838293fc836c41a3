import QtQuick
import QtQuick.Templates as T
import QtQuick.Dialogs
import Dz.Kit
import Dz.Catalog

// The product editor: a new product or an existing one. A navigation bar (cancel, title,
// save), then the form: compact below 800 points (the photo tile above the sections), wide
// otherwise (a photo pane beside the sections). Its dialogs and sheets lie over it. Everything
// it decides is ProductEditorModel's.
//
// QML API (ProductEditor's cover, dz-screens):
//   required property QtObject context   the AppContext
//   property string productId            the product to edit (an existing product)
//   property bool isNew                  a new product (a fresh draft) instead
//   readonly property QtObject model     the view-model
//   signal dismissed()                   the editor is done: its owner closes it
Rectangle {
    id: root
    objectName: "productEditorView"
    required property QtObject context
    property string productId
    property bool isNew: false
    readonly property alias model: editor
    signal dismissed()

    // The category menu's flag (a menu, not editor state).
    property bool choosingCategory: false

    color: Theme.surface2

    ProductEditorModel {
        id: editor
        objectName: "productEditorModel"
        context: root.context
        productId: root.productId
        isNew: root.isNew
        contentWidth: root.width
        onDismissRequested: root.dismissed()
    }

    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)

    // ---- Navigation bar
    Rectangle {
        id: navBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        color: Theme.paper
        Text {
            objectName: "productEditorTitle"
            anchors.centerIn: parent
            text: editor.title
            font: Theme.font(17, Font.Bold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "productEditorCancel"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 44
            implicitWidth: cancelLabel.implicitWidth + 16
            enabled: editor.cancelEnabled
            onClicked: editor.requestCancel()
            contentItem: Text {
                id: cancelLabel
                text: editor.texts.cancel
                font: Theme.font(16)
                color: parent.enabled ? root.accent : Theme.ink4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        T.AbstractButton {
            objectName: "productEditorSave"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 44
            implicitWidth: saveLabel.implicitWidth + 16
            enabled: editor.canSave
            onClicked: editor.save()
            contentItem: Text {
                id: saveLabel
                text: editor.texts.save
                font: Theme.font(16, Font.Bold)
                color: parent.enabled ? root.accent : Theme.ink4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.line
        }
    }

    // ---- Wide: the photo pane at the leading side
    Rectangle {
        id: photoPane
        visible: !editor.compact
        anchors.top: navBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: editor.compact ? 0 : 360
        color: Theme.surface3
        Flickable {
            anchors.fill: parent
            contentHeight: editor.tileSide + 40
            clip: true
            ProductPhotoTile {
                anchors.left: parent.left
                anchors.leftMargin: 20
                y: 20
                context: root.context
                editor: editor
                side: editor.tileSide
            }
        }
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.line
        }
    }

    // ---- The form
    Flickable {
        id: form
        objectName: "productEditorForm"
        anchors.top: navBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: photoPane.visible ? photoPane.right : parent.left
        anchors.right: parent.right
        contentHeight: sections.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            objectName: "productEditorSections"
            // At the leading edge, beside the photo pane in the wide layout.
            x: LayoutMirroring.enabled ? form.width - 16 - width : 16
            y: 20
            width: Math.min(form.width - 32, 680)
            spacing: 22

            Item {
                visible: editor.compact
                width: parent.width
                height: editor.tileSide
                ProductPhotoTile {
                    anchors.horizontalCenter: parent.horizontalCenter
                    context: root.context
                    editor: editor
                    side: editor.tileSide
                }
            }

            FormSection {
                objectName: "productEditorWarning"
                visible: editor.validationMessage !== ""
                width: parent.width
                cardColor: Theme.warnSoft
                FormRow {
                    divider: false
                    Row {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "alert"
                            size: 15
                            color: Theme.warn
                            Accessible.ignored: true
                        }
                        Text {
                            objectName: "productEditorWarningText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: editor.validationMessage
                            font: Theme.font(13)
                            color: Theme.warnInk
                        }
                    }
                }
            }

            FormSection {
                width: parent.width
                title: editor.texts.productSection
                ProductFormField {
                    objectName: "productName"
                    placeholder: editor.texts.name
                    text: editor.name
                    onTextEdited: (text) => editor.name = text
                }
                ProductFormField {
                    objectName: "productBrand"
                    placeholder: editor.texts.brand
                    text: editor.brand
                    onTextEdited: (text) => editor.brand = text
                }
                FormRow {
                    T.AbstractButton {
                        objectName: "productCategory"
                        anchors.fill: parent
                        Accessible.name: editor.texts.category
                        onClicked: root.choosingCategory = true
                        contentItem: Item {
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: editor.texts.category
                                font: Theme.font(15)
                                color: Theme.ink
                            }
                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Text {
                                    objectName: "productCategoryValue"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: editor.categoryLabel
                                    font: Theme.font(15)
                                    color: Theme.ink3
                                }
                            }
                        }
                    }
                }
                FormRow {
                    T.AbstractButton {
                        objectName: "productNewCategory"
                        anchors.fill: parent
                        Accessible.name: editor.texts.newCategory
                        onClicked: editor.openNewCategory()
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                // The plus in a circle.
                                Rectangle {
                                    objectName: "productNewCategoryIcon"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 15
                                    height: 15
                                    radius: 7.5
                                    color: "transparent"
                                    border.width: 1.4
                                    border.color: root.accent
                                    Icon {
                                        anchors.centerIn: parent
                                        name: "plus"
                                        size: 10
                                        weight: Font.DemiBold
                                        color: root.accent
                                    }
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: editor.texts.newCategory
                                    font: Theme.font(13)
                                    color: root.accent
                                }
                            }
                        }
                    }
                }
                ProductFormField {
                    objectName: "productPack"
                    placeholder: editor.texts.pack
                    // In the layout's reading order, as the card and the cart show it; the
                    // model takes the mark in front out of what the rep types. No pack, no
                    // mark: the empty field shows its placeholder.
                    text: editor.pack === "" ? "" : ViewKit.readingOrder(editor.pack, root.LayoutMirroring.enabled)
                    onTextEdited: (text) => editor.pack = text
                }
                ProductFormField {
                    objectName: "productUnit"
                    placeholder: editor.texts.unit
                    text: editor.unit
                    onTextEdited: (text) => editor.unit = text
                }
                FormRow {
                    divider: false
                    UIKitTextField {
                        objectName: "productBarcode"
                        anchors.left: parent.left
                        anchors.right: barcodeScan.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        height: 44
                        text: editor.barcode
                        placeholder: editor.texts.barcode
                        keyboard: Qt.ImhPreferNumbers
                        font: Theme.font(15)
                        Accessible.name: editor.texts.barcode
                        onTextEdited: (text) => editor.barcode = text
                    }
                    T.AbstractButton {
                        id: barcodeScan
                        objectName: "productBarcodeScan"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 44
                        implicitHeight: 44
                        Accessible.name: editor.texts.scanBarcode
                        onClicked: editor.openBarcodeScanner()
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                name: "scan"
                                size: 18
                                color: root.accent
                            }
                        }
                    }
                }
            }

            FormSection {
                width: parent.width
                title: editor.texts.pricingSection
                FormRow {
                    divider: false
                    Text {
                        id: priceLabel
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: editor.texts.price
                        font: Theme.font(15)
                        color: Theme.ink
                    }
                    UIKitTextField {
                        objectName: "productPrice"
                        anchors.left: priceLabel.right
                        anchors.leftMargin: 12
                        anchors.right: currencyLabel.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        height: 44
                        text: editor.priceText
                        placeholder: editor.texts.pricePlaceholder
                        keyboard: Qt.ImhFormattedNumbersOnly
                        // Drawn at the right edge in either direction (the field mirrors what
                        // it is given): right to left, beside the label.
                        alignment: LayoutMirroring.enabled ? Text.AlignLeft : Text.AlignRight
                        font: Theme.font(15)
                        onTextEdited: (text) => editor.priceText = text
                    }
                    Text {
                        id: currencyLabel
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: editor.currency
                        font: Theme.font(13)
                        color: Theme.ink3
                    }
                }
            }

            ProductStockSection {
                visible: !editor.isNew
                width: parent.width
                editor: editor
            }

            FormSection {
                visible: !editor.isNew
                width: parent.width
                FormRow {
                    divider: false
                    T.AbstractButton {
                        objectName: "productDelete"
                        anchors.fill: parent
                        enabled: !editor.deleting
                        Accessible.name: editor.texts.deleteProduct
                        onClicked: editor.requestDelete()
                        contentItem: Text {
                            text: editor.texts.deleteProduct
                            font: Theme.font(15)
                            color: parent.enabled ? Theme.danger : Theme.ink4
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }

    // ---- Sheets and dialogs
    BottomSheet {
        objectName: "productCategorySheet"
        anchors.fill: parent
        open: root.choosingCategory
        onDismissRequested: root.choosingCategory = false
        Column {
            ModalHeader {
                width: parent.width
                title: editor.texts.category
                onClose: root.choosingCategory = false
            }
            Flickable {
                width: parent.width
                height: Math.min(categoryList.implicitHeight, root.height * 0.6)
                contentHeight: categoryList.implicitHeight
                clip: true
                Column {
                    id: categoryList
                    width: parent.width
                    Repeater {
                        model: editor.categoryNames
                        delegate: T.AbstractButton {
                            required property string modelData
                            required property int index
                            objectName: "productCategoryChoice" + index
                            width: categoryList.width
                            implicitHeight: 48
                            Accessible.name: modelData
                            onClicked: {
                                editor.chooseCategory(index);
                                root.choosingCategory = false;
                            }
                            contentItem: Item {
                                Text {
                                    anchors.left: parent.left
                                    anchors.leftMargin: 20
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData
                                    font: Theme.font(15)
                                    color: Theme.ink
                                }
                                Icon {
                                    visible: index === editor.categoryIndex
                                    anchors.right: parent.right
                                    anchors.rightMargin: 20
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "check"
                                    size: 16
                                    color: root.accent
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The category editor of the settings' categories page, for a new category; the one it
    // saves is chosen.
    BottomSheet {
        objectName: "productNewCategorySheet"
        anchors.fill: parent
        open: editor.newCategoryOpen
        onDismissRequested: editor.closeNewCategory()
        Loader {
            id: categoryModal
            // A fresh editor for each opening, even one made while the last sheet still leaves.
            readonly property bool wanted: editor.newCategoryOpen
            onWantedChanged: load()
            Component.onCompleted: load()
            function load() {
                if (!wanted)
                    return;
                setSource("qrc:/qt/qml/Dz/Settings/CategoryEditModal.qml", {
                    context: root.context,
                    category: editor.newCategory,
                    isNew: true
                });
            }
            Connections {
                target: categoryModal.item
                function onSaved(key) { editor.categorySaved(key); }
                function onDismissRequested() { editor.closeNewCategory(); }
            }
        }
    }

    // The barcode capture sheet of the scan button; Escape closes it as its "×" does.
    FullScreenPage {
        objectName: "productBarcodeCapture"
        anchors.fill: parent
        open: editor.scanningBarcode
        cancels: true
        onDismissRequested: editor.closeBarcodeScanner()
        Loader {
            id: barcodeCapture
            // A fresh reader for each opening (a one-shot reader delivers once).
            readonly property bool wanted: editor.scanningBarcode
            onWantedChanged: load()
            Component.onCompleted: load()
            function load() {
                if (wanted)
                    setSource("qrc:/qt/qml/Dz/Scanning/BarcodeCaptureSheet.qml", { camera: root.context.camera });
                else
                    source = "";
            }
            Connections {
                target: barcodeCapture.item
                function onCaptured(code) { editor.barcodeCaptured(code); }
                function onDismissRequested() { editor.closeBarcodeScanner(); }
            }
        }
    }

    // The camera sheet of "التقاط صورة"; Escape closes it as its "×" does (no picture).
    FullScreenPage {
        objectName: "productCameraSheet"
        anchors.fill: parent
        open: editor.capturingCamera
        cancels: true
        onDismissRequested: if (contentItem.item) contentItem.item.cancel()
        Loader {
            id: cameraCapture
            // A fresh camera for each opening; closed, the camera stops at once.
            readonly property bool wanted: editor.capturingCamera
            onWantedChanged: load()
            Component.onCompleted: load()
            function load() {
                if (wanted)
                    setSource("qrc:/qt/qml/Dz/Scanning/ImageCaptureView.qml", { camera: root.context.camera });
                else
                    source = "";
            }
            Connections {
                target: cameraCapture.item
                function onCaptured(picture) { editor.cameraCaptured(picture); }
                function onLibraryRequested() { editor.cameraUnavailable(); }
            }
        }
    }

    ProductPhotoSources {
        anchors.fill: parent
        editor: editor
    }

    ConfirmDialog {
        objectName: "productDiscardDialog"
        anchors.fill: parent
        open: editor.confirmDiscard
        title: editor.texts.discardTitle
        actionTitle: editor.texts.discard
        cancelTitle: editor.texts.keepEditing
        onAccepted: editor.discard()
        onDismissRequested: editor.closeDiscardDialog()
    }

    ConfirmDialog {
        objectName: "productDeleteDialog"
        anchors.fill: parent
        open: editor.confirmDelete
        title: editor.texts.deleteTitle
        message: editor.deleteMessage
        actionTitle: editor.texts.delete
        cancelTitle: editor.texts.cancel
        onAccepted: editor.confirmDeletion()
        onDismissRequested: editor.closeDeleteDialog()
    }

    // The file dialog of the "from files" source (and of the library where the app has no
    // picture picker of its own), where the app gave no desktop dialog.
    Loader {
        active: editor.fileDialog.open && !editor.fileDialog.desktopDialog
        sourceComponent: FileDialog {
            fileMode: FileDialog.OpenFile
            nameFilters: ["*.jpg *.jpeg *.png *.heic *.webp *.bmp *.gif"]
            onAccepted: editor.fileDialog.choose(selectedFile)
            onRejected: editor.fileDialog.cancel()
            Component.onCompleted: open()
        }
    }
}
