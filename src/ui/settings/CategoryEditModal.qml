import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Settings

// CategoryEditModal: the category editor, the content of a sheet. The name, the colour swatches
// and, for an existing category, the delete button behind a confirmation.
//
//   context: QtObject (required)  the window's AppContext
//   category: var                 the category to start from ({id, key, name, colorL, colorC,
//                                 colorH}); leave unset for a new category from a fresh draft
//   isNew: bool                   default true: saving inserts; no delete section
//   signal saved(string key)      after a successful save, before dismissRequested()
//   signal dismissRequested()     "إلغاء", or a successful save or delete: close the sheet
Rectangle {
    id: root
    objectName: "categoryEditModal"
    required property QtObject context
    property var category: ({})
    property bool isNew: true
    signal saved(string key)
    signal dismissRequested()

    color: Theme.paper
    implicitHeight: form.implicitHeight + bar.height + 24

    CategoryEditorModel {
        id: editor
        category: root.category
        isNew: root.isNew
        context: root.context
        onSaved: key => root.saved(key)
        onDismissRequested: root.dismissRequested()
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 54
        color: Theme.surface
        radius: 12
        T.AbstractButton {
            objectName: "categoryCancel"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 40
            implicitWidth: cancelText.implicitWidth + 12
            onClicked: root.dismissRequested()
            contentItem: Text {
                id: cancelText
                horizontalAlignment: Text.AlignHCenter
                text: SettingsTexts.text.cancel
                font: Theme.font(15)
                color: Theme.accent
                verticalAlignment: Text.AlignVCenter
            }
        }
        Text {
            objectName: "categoryEditorTitle"
            anchors.centerIn: parent
            text: editor.title
            font: Theme.font(16, Font.Bold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "categorySave"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 40
            implicitWidth: saveText.implicitWidth + 12
            enabled: editor.canSave
            onClicked: editor.save()
            contentItem: Text {
                id: saveText
                horizontalAlignment: Text.AlignHCenter
                text: SettingsTexts.text.save
                font: Theme.font(15, Font.Bold)
                color: parent.enabled ? Theme.accent : Theme.ink4
                verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.line
        }
    }

    Column {
        id: form
        anchors.top: bar.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        Text {
            width: parent.width
            text: SettingsTexts.text.categorySection
            horizontalAlignment: Text.AlignLeft
            font: Theme.font(12.5, Font.DemiBold)
            color: Theme.ink3
        }
        Rectangle {
            width: parent.width
            height: 46
            radius: 10
            color: Theme.surface
            UIKitTextField {
                objectName: "categoryName"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: editor.name
                placeholder: SettingsTexts.text.namePlaceholder
                font: Theme.font(15)
                onTextEdited: text => editor.name = text
            }
        }
        Item { width: 1; height: 6 }
        Text {
            width: parent.width
            text: SettingsTexts.text.colorSection
            horizontalAlignment: Text.AlignLeft
            font: Theme.font(12.5, Font.DemiBold)
            color: Theme.ink3
        }
        Rectangle {
            width: parent.width
            height: 56
            radius: 10
            color: Theme.surface
            Flickable {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                // Wider than the hues, the row stands at the leading edge.
                contentWidth: Math.max(width, swatchRow.implicitWidth)
                contentHeight: height
                // Opens at the leading end: the first hues show, right to left at the right.
                contentX: LayoutMirroring.enabled ? Math.max(0, contentWidth - width) : 0
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: swatchRow
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Repeater {
                        model: editor.swatches
                        T.AbstractButton {
                            objectName: "swatch_" + modelData.hue
                            width: 32
                            height: 32
                            Accessible.name: modelData.label
                            Accessible.selected: modelData.selected
                            onClicked: editor.pickSwatch(index)
                            contentItem: Item {}
                            background: Rectangle {
                                radius: 16
                                color: modelData.color
                                Rectangle {
                                    objectName: "swatchRing"
                                    anchors.fill: parent
                                    radius: 16
                                    color: "transparent"
                                    border.width: 2.5
                                    border.color: modelData.selected ? Theme.ink : "transparent"
                                }
                            }
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 6; visible: !root.isNew }
        T.AbstractButton {
            objectName: "categoryDelete"
            visible: !root.isNew
            width: parent.width
            implicitHeight: 46
            enabled: !editor.deleting
            onClicked: editor.confirmDelete = true
            background: Rectangle { radius: 10; color: Theme.surface }
            contentItem: Text {
                text: SettingsTexts.text.deleteCategory
                font: Theme.font(15)
                color: parent.enabled ? Theme.danger : Theme.ink4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    ConfirmDialog {
        objectName: "categoryDeleteDialog"
        anchors.fill: parent
        open: editor.confirmDelete
        title: SettingsTexts.text.deleteQuestion
        message: SettingsTexts.text.deleteMessage
        actionTitle: SettingsTexts.text.delete
        cancelTitle: SettingsTexts.text.cancel
        onAccepted: editor.remove()
        onDismissRequested: editor.confirmDelete = false
    }
}
