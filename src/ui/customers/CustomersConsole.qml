import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Login
import Dz.Customers

// CustomersConsole: the customer management screen, presented by the main shell as a cover.
// The header (menu mark, wordmark and workspace chip on regular width, title, add, back to
// selling), the list area (loading, failed, empty or the customers) and the customer editor
// pushed over it.
//
//   context: QtObject        (required) the AppContext
//   signal closeRequested()  the back button or the menu mark: the owner clears its flag
//   function dismiss()       Escape on its cover: the customer editor's back while it is pushed,
//                            else the back button
Rectangle {
    id: root
    required property QtObject context
    signal closeRequested()

    function dismiss() {
        if (!console.editing)
            root.closeRequested();
        else if (consoleEditor.item)
            consoleEditor.item.dismiss();
    }

    // Below 800 points wide the compact layout.
    readonly property bool compact: width < 800

    color: Theme.paper

    CustomersConsoleModel {
        id: console
        context: root.context
        onCloseRequested: root.closeRequested()
    }

    Item {
        anchors.fill: parent
        visible: !console.editing

        Rectangle {
            id: header
            width: parent.width
            height: 56
            color: Theme.surface
            Row {
                anchors.left: parent.left
                anchors.leftMargin: root.compact ? 12 : 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: root.compact ? 10 : 14
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 9
                    T.AbstractButton {
                        objectName: "consoleMenu"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 30
                        implicitHeight: 30
                        Accessible.name: CustomersText.t.menuLabel
                        onClicked: console.openMenu()
                        contentItem: DazoruMark {
                            size: 30
                        }
                    }
                    Wordmark {
                        visible: !root.compact
                        anchors.verticalCenter: parent.verticalCenter
                        size: 17
                    }
                    Rectangle {
                        objectName: "consoleWorkspace"
                        visible: !root.compact
                        anchors.verticalCenter: parent.verticalCenter
                        width: chipText.implicitWidth + 16
                        height: chipText.implicitHeight + 4
                        radius: height / 2
                        color: Theme.surface3
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: console.workspaceName
                            font: Theme.font(11, Font.Medium)
                            color: Theme.ink3
                        }
                    }
                }
                Rectangle {
                    visible: !root.compact
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 22
                    color: Theme.line
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: CustomersText.t.consoleTitle
                    font: Theme.font(root.compact ? 15 : 16, Font.Bold)
                    color: Theme.ink
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: root.compact ? 12 : 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: root.compact ? 10 : 14
                ToolbarButton {
                    objectName: "consoleAdd"
                    anchors.verticalCenter: parent.verticalCenter
                    primary: true
                    iconName: "plus"
                    height: 40
                    showsTitle: !root.compact
                    title: CustomersText.t.addCustomer
                    onClicked: console.addCustomer()
                }
                ToolbarButton {
                    objectName: "consoleBack"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "cart"
                    height: 40
                    showsTitle: !root.compact
                    title: CustomersText.t.backToSelling
                    onClicked: root.closeRequested()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.lineSoft
            }
        }

        Item {
            id: area
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            Icon {
                objectName: "consoleLoading"
                anchors.centerIn: parent
                visible: console.listState === "loading"
                name: "refresh"
                size: 28
                color: Theme.ink3
                RotationAnimation on rotation {
                    running: console.listState === "loading"
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                }
            }

            Column {
                objectName: "consoleFailed"
                visible: console.listState === "failed"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 14
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "store"
                    size: 40
                    color: Theme.danger
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: CustomersText.t.consoleLoadFailedTitle
                    font: Theme.font(16, Font.Bold)
                    color: Theme.ink
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: CustomersText.t.consoleLoadFailedSubtitle
                    font: Theme.font(13)
                    color: Theme.ink3
                }
                ToolbarButton {
                    objectName: "consoleRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    iconName: "refresh"
                    title: CustomersText.t.retry
                    height: 44
                    onClicked: console.retry()
                }
            }

            Column {
                objectName: "consoleEmpty"
                visible: console.listState === "empty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: 14
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "store"
                    size: 40
                    color: Theme.ink3
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: CustomersText.t.consoleEmptyTitle
                    font: Theme.font(16, Font.Bold)
                    color: Theme.ink
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: CustomersText.t.consoleEmptySubtitle
                    font: Theme.font(13)
                    color: Theme.ink3
                }
                ToolbarButton {
                    objectName: "consoleEmptyAdd"
                    anchors.horizontalCenter: parent.horizontalCenter
                    primary: true
                    iconName: "plus"
                    title: CustomersText.t.addCustomer
                    height: 44
                    onClicked: console.addCustomer()
                }
            }

            ListView {
                id: list
                objectName: "consoleList"
                visible: console.listState === "list"
                anchors.fill: parent
                clip: true
                spacing: 10
                topMargin: 18
                bottomMargin: 18
                model: visible ? console.customers : null
                delegate: T.AbstractButton {
                    id: row
                    required property string customerId
                    required property string name
                    required property string detail
                    required property string shownDetail
                    required property string accessibleLabel
                    required property int index
                    objectName: "consoleRow_" + index
                    x: (list.width - width) / 2
                    width: Math.min(760, list.width - 48)
                    height: rowColumn.implicitHeight + 28
                    Accessible.name: accessibleLabel
                    Accessible.description: CustomersText.t.rowHint
                    onClicked: console.editCustomer(customerId)
                    background: Rectangle {
                        radius: 10
                        color: Theme.surface
                        border.width: 1
                        border.color: Theme.line
                    }
                    contentItem: Item {
                        Column {
                            id: rowColumn
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: chevron.left
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                                text: row.name
                                font: Theme.font(15, Font.Bold)
                                color: Theme.ink
                            }
                            Text {
                                visible: row.detail !== ""
                                width: parent.width
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                                text: row.shownDetail
                                font: Theme.font(12.5)
                                color: Theme.ink3
                            }
                        }
                        DirectionChevron {
                            id: chevron
                            objectName: "customerRowChevron"
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            size: 16
                            color: Theme.ink3
                        }
                    }
                }
            }
        }
    }

    // The customer editor, pushed over the console.
    Loader {
        id: consoleEditor
        anchors.fill: parent
        active: console.editing
        sourceComponent: CustomerEditor {
            context: root.context
            customerId: console.editingCustomerId
            isNew: console.editingIsNew
            showsCancelButton: false
            onDismissRequested: console.editorClosed()
        }
    }
}
