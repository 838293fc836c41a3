import QtQuick
import Dz.Kit
import Dz.Scanning

// The sheet that creates a product for a scanned code no product carries: the code, the amber
// message while the form cannot be saved, the product's name, brand, category, pack and unit,
// and its price. "حفظ وإضافة" saves it and the scanner adds one unit; "إلغاء" closes.
//
//   required context: QtObject   the AppContext
//   barcode: string              the scanned code, trimmed
//   scanner: QtObject            the ScannerModel that takes the saved product
//   signal dismissRequested()    the owner closes the sheet
Rectangle {
    id: root
    objectName: "notFoundForm"
    required property QtObject context
    property string barcode
    property QtObject scanner
    signal dismissRequested()

    implicitHeight: column.implicitHeight + 32
    color: Theme.surface
    radius: 12

    NotFoundSheetModel {
        id: form
        objectName: "notFoundModel"
        context: root.context
        barcode: root.barcode
        scanner: root.scanner
        onDismissRequested: root.dismissRequested()
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12

        // Toolbar: cancel, the inline title, save.
        Item {
            width: parent.width
            height: 44
            Text {
                objectName: "notFoundCancel"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: form.texts.cancel
                font: Theme.font(15)
                color: Theme.accent
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.dismissRequested() }
            }
            Text {
                anchors.centerIn: parent
                text: form.texts.title
                font: Theme.font(15, Font.DemiBold)
                color: Theme.ink
            }
            Text {
                objectName: "notFoundSave"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: form.texts.save
                font: Theme.font(15, Font.DemiBold)
                color: form.canSave ? Theme.accent : Theme.ink4
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    enabled: form.canSave
                    onClicked: form.save()
                }
            }
        }

        // Heading: the code no product carries.
        Row {
            width: parent.width
            spacing: 10
            Icon { id: headingIcon; anchors.verticalCenter: parent.verticalCenter; name: "scan"; size: 20; color: Theme.accent }
            Column {
                width: parent.width - headingIcon.width - parent.spacing
                spacing: 2
                Text {
                    width: parent.width
                    text: form.texts.heading
                    horizontalAlignment: Text.AlignLeft
                    font: Theme.font(13.5, Font.DemiBold)
                    color: Theme.oklch(0.18, 0.008, 80)
                }
                Text {
                    objectName: "notFoundBarcode"
                    width: parent.width
                    text: root.barcode
                    LayoutMirroring.enabled: false
                    // The code reads left to right, at the leading edge like the heading.
                    horizontalAlignment: column.LayoutMirroring.enabled ? Text.AlignRight : Text.AlignLeft
                    font.family: "IBM Plex Mono"
                    font.pixelSize: 12
                    color: Theme.oklch(0.50, 0.013, 80)
                }
            }
        }

        // The message while the form cannot be saved.
        Rectangle {
            objectName: "notFoundMessageRow"
            visible: form.message !== ""
            width: parent.width
            height: 40
            radius: 8
            color: Theme.oklch(0.96, 0.049, 88)
            Row {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "alert"
                    size: 15
                    color: Theme.oklch(0.72, 0.13, 75)
                    Accessible.ignored: true
                }
                Text {
                    objectName: "notFoundMessage"
                    text: form.message
                    font: Theme.font(13)
                    color: Theme.oklch(0.22, 0.047, 72)
                }
            }
        }

        SectionTitle { width: parent.width; text: form.texts.newProduct }
        // Name, brand, the category, then pack and unit.
        Repeater {
            model: [
                { title: form.texts.name, field: "name" },
                { title: form.texts.brand, field: "brand" }
            ]
            delegate: productField
        }
        Text {
            width: parent.width
            text: form.texts.category
            horizontalAlignment: Text.AlignLeft
            font: Theme.font(13, Font.DemiBold)
            color: Theme.ink2
        }
        Flow {
            objectName: "categoryPicker"
            width: parent.width
            spacing: 6
            Repeater {
                model: form.categoryOptions
                Rectangle {
                    required property var modelData
                    required property int index
                    width: chipText.implicitWidth + 24
                    height: 32
                    radius: 16
                    color: index === form.categoryIndex ? Theme.accent : Theme.surface2
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: modelData.name
                        font: Theme.font(13)
                        color: index === form.categoryIndex ? Theme.onAccent : Theme.ink
                    }
                    MouseArea { anchors.fill: parent; onClicked: form.chooseCategory(index) }
                }
            }
        }
        Repeater {
            model: [
                { title: form.texts.pack, field: "pack" },
                { title: form.texts.unit, field: "unit" }
            ]
            delegate: productField
        }
        Component {
            id: productField
            FramedTextField {
                required property var modelData
                objectName: "notFound_" + modelData.field
                width: column.width
                placeholder: modelData.title
                // The pack in the layout's reading order, as the product editor, the card and
                // the cart show it ("1 × 24"); the model takes the mark in front out of what the
                // rep types. An empty pack stays empty, so that the placeholder shows.
                text: modelData.field === "pack" && form.pack !== ""
                      ? ViewKit.readingOrder(form.pack, LayoutMirroring.enabled)
                      : form[modelData.field]
                onTextEdited: text => form[modelData.field] = text
            }
        }

        SectionTitle { width: parent.width; text: form.texts.pricing }
        Item {
            width: parent.width
            height: 44
            Text {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: form.texts.price
                font: Theme.font(14)
                color: Theme.ink
            }
            FramedTextField {
                objectName: "notFoundPrice"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 160
                placeholder: form.texts.pricePlaceholder
                text: form.priceText
                keyboard: Qt.ImhFormattedNumbersOnly
                alignment: Text.AlignRight
                onTextEdited: text => form.priceText = text
            }
        }
    }
}
