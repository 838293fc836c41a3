import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// CustomerEditor: the form that creates, edits and deletes one customer, as a page pushed on its
// presenter's stack: the bar (back, the title inline, "إلغاء" where asked, "حفظ"), the section
// "بيانات الزبون" with its five fields, the delete button of an existing customer and its
// confirmation.
//
//   context: QtObject        (required) the AppContext
//   customerId: string       the customer row edited, or the id of a new draft
//   isNew: bool              the customer is not in the database yet
//   showsCancelButton: bool  shows "إلغاء" (the main shell's new-customer cover)
//   opensCreated: bool       a new customer, once saved, becomes the active one
//   signal created(string customerId)  a new customer was saved (before dismissRequested)
//   signal dismissRequested()  saved, deleted, back or cancel: the owner pops the page
//   function dismiss()         what the bar's back or "إلغاء" does (Escape on its cover)
Rectangle {
    id: root
    objectName: "customerEditor"
    required property QtObject context
    property string customerId
    property bool isNew: false
    property bool showsCancelButton: false
    property bool opensCreated: false
    signal created(string customerId)
    signal dismissRequested()

    // Back always leaves; "إلغاء" only while it can be pressed (not while saving).
    function dismiss() {
        if (!editor.showsCancelButton || editor.cancelEnabled)
            root.dismissRequested();
    }

    color: Theme.paper

    CustomerEditorModel {
        id: editor
        context: root.context
        customerId: root.customerId
        isNew: root.isNew
        showsCancelButton: root.showsCancelButton
        opensCreated: root.opensCreated
        onCreated: (id) => root.created(id)
        onDismissRequested: root.dismissRequested()
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 52
        color: Theme.surface
        T.AbstractButton {
            objectName: "customerEditorBack"
            visible: !editor.showsCancelButton
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: CustomersText.t.back
            onClicked: root.dismissRequested()
            contentItem: Item {
                DirectionChevron {
                    objectName: "customerEditorBackChevron"
                    anchors.centerIn: parent
                    back: true
                    size: 20
                    color: Theme.ink2
                }
            }
        }
        T.AbstractButton {
            objectName: "customerEditorCancel"
            visible: editor.showsCancelButton
            enabled: editor.cancelEnabled
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: cancelText.implicitWidth + 16
            implicitHeight: 44
            onClicked: root.dismissRequested()
            contentItem: Text {
                id: cancelText
                text: CustomersText.t.cancel
                font: Theme.font(16)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                opacity: parent.enabled ? 1 : 0.4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Text {
            objectName: "customerEditorTitle"
            anchors.centerIn: parent
            text: editor.title
            font: Theme.font(16, Font.DemiBold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "customerEditorSave"
            enabled: editor.saveEnabled
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: saveText.implicitWidth + 16
            implicitHeight: 44
            onClicked: editor.save()
            contentItem: Text {
                id: saveText
                text: CustomersText.t.save
                font: Theme.font(16, Font.DemiBold)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                opacity: parent.enabled ? 1 : 0.4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.lineSoft
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: form.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form
            y: 20
            x: (parent.width - width) / 2
            width: Math.min(640, root.width - 32)
            spacing: 18

            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: CustomersText.t.editorSection
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink3
                }
                Rectangle {
                    width: parent.width
                    height: fieldsColumn.implicitHeight + 20
                    radius: 10
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.line
                    Column {
                        id: fieldsColumn
                        x: 14
                        y: 10
                        width: parent.width - 28
                        spacing: 8
                        Repeater {
                            model: editor.fields
                            delegate: Column {
                                id: fieldRow
                                required property var modelData
                                width: fieldsColumn.width
                                spacing: 4
                                topPadding: 4
                                bottomPadding: 4
                                Text {
                                    objectName: "customerLabel_" + fieldRow.modelData.key
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: fieldRow.modelData.label
                                    font: Theme.font(12, Font.DemiBold)
                                    color: Theme.ink3
                                    Accessible.ignored: true
                                }
                                FramedTextField {
                                    objectName: "customerField_" + fieldRow.modelData.key
                                    width: parent.width
                                    text: editor[fieldRow.modelData.key]
                                    font: Theme.font(15)
                                    keyboard: fieldRow.modelData.phone ? Qt.ImhDialableCharactersOnly
                                                                       : Qt.ImhNone
                                    // The field's alignment is logical (left = leading); the
                                    // phone sits at the right edge in either direction.
                                    alignment: !fieldRow.modelData.phone ? Text.AlignLeft
                                             : LayoutMirroring.enabled ? Text.AlignLeft
                                             : Text.AlignRight
                                    Accessible.name: fieldRow.modelData.label
                                    Accessible.description: fieldRow.modelData.hint
                                    onTextEdited: (text) => { editor[fieldRow.modelData.key] = text }
                                }
                                Text {
                                    visible: fieldRow.modelData.hint !== ""
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                    text: fieldRow.modelData.hint
                                    font: Theme.font(11.5)
                                    color: Theme.ink4
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }

            T.AbstractButton {
                objectName: "customerEditorDelete"
                visible: !editor.isNew
                enabled: editor.deleteEnabled
                width: parent.width
                height: 48
                onClicked: editor.requestDelete()
                contentItem: Text {
                    text: CustomersText.t.deleteCustomer
                    font: Theme.font(15, Font.DemiBold)
                    color: Theme.danger
                    opacity: parent.enabled ? 1 : 0.4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.line
                }
            }
        }
    }

    ConfirmDialog {
        objectName: "deleteCustomerDialog"
        anchors.fill: parent
        open: editor.confirmDelete
        title: CustomersText.t.deleteCustomerTitle
        message: editor.deleteMessage
        actionTitle: CustomersText.t["delete"]
        cancelTitle: CustomersText.t.cancel
        onAccepted: editor.confirmDeleteAccepted()
        onDismissRequested: editor.dismissDelete()
    }
}
