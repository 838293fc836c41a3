import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Van

// The move-all-stock sheet: a source row and a destination row, each with a menu of the active
// locations other than the other row's choice, a note, and the button that moves all stock of
// the source to the destination. A successful move closes the sheet; a failure leaves it open
// with both choices (the app state toasts either outcome).
//
//   context: the AppContext
//   signal dismissRequested()
Rectangle {
    id: sheet
    objectName: "moveAllSheet"
    required property QtObject context
    signal dismissRequested()
    readonly property MoveAllModel model: moveAll

    color: Theme.paper
    // Laid out right to left whatever the tenant's direction.
    readonly property bool alwaysRightToLeft: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    MoveAllModel {
        id: moveAll
        context: sheet.context
        onMoved: sheet.dismissRequested()
    }

    component LocationRow: Rectangle {
        id: locationRow
        property string icon
        property string caption
        property string valueText
        property string selectedId
        property var options: []
        signal picked(string id)
        Layout.fillWidth: true
        Layout.preferredHeight: 52
        radius: 8
        color: Theme.surface
        border.color: Theme.line
        border.width: 1
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            Icon {
                name: locationRow.icon
                size: 16
                color: Theme.ink3
            }
            Text {
                text: locationRow.caption
                font: Theme.font(12)
                color: Theme.ink3
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            T.AbstractButton {
                id: menuButton
                objectName: locationRow.objectName + "Button"
                implicitWidth: label.implicitWidth
                implicitHeight: 40
                Accessible.name: locationRow.valueText
                onClicked: menu.open()
                contentItem: Item {
                    Row {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Text {
                            objectName: locationRow.objectName + "Value"
                            anchors.verticalCenter: parent.verticalCenter
                            text: locationRow.valueText
                            font: Theme.font(14, Font.DemiBold)
                            color: Theme.ink
                            maximumLineCount: 1
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevronDown"
                            size: 12
                            color: Theme.ink3
                        }
                    }
                }
                LocationMenu {
                    id: menu
                    objectName: locationRow.objectName + "Menu"
                    // The button ends the row: its menu runs back across the row.
                    fromTrailingEdge: true
                    options: locationRow.options
                    selectedId: locationRow.selectedId
                    onPicked: id => locationRow.picked(id)
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SheetHeader {
            objectName: "moveAllHeader"
            Layout.fillWidth: true
            title: moveAll.texts.title
            cancelText: moveAll.texts.cancel
            onCancelRequested: sheet.dismissRequested()
        }
        // The rows and the note, scrolled where the sheet is too short for them above the
        // button (a phone held sideways); the button stays at the bottom, always in reach.
        CardScroll {
            id: rowsView
            objectName: "moveAllRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            fills: false
            ColumnLayout {
                id: rowsColumn
                spacing: 18
                LocationRow {
                    objectName: "moveAllSource"
                    icon: "store"
                    caption: moveAll.texts.fromCaption
                    valueText: moveAll.sourceText
                    selectedId: moveAll.sourceId
                    options: moveAll.sourceOptions
                    onPicked: id => moveAll.sourceId = id
                }
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "chevronDown"
                    size: 16
                    color: Theme.ink3
                }
                LocationRow {
                    objectName: "moveAllTarget"
                    icon: "truck"
                    caption: moveAll.texts.toCaption
                    valueText: moveAll.targetText
                    selectedId: moveAll.targetId
                    options: moveAll.targetOptions
                    onPicked: id => moveAll.targetId = id
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: moveAll.texts.note
                    font: Theme.font(12)
                    color: Theme.ink3
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.topMargin: 18
            spacing: 0
            T.AbstractButton {
                objectName: "moveAllButton"
                Layout.fillWidth: true
                implicitHeight: 52
                enabled: moveAll.canMove
                opacity: enabled ? 1 : 0.5
                Accessible.name: moveAll.moveText
                onClicked: moveAll.move()
                background: Rectangle {
                    radius: 6
                    color: Theme.accent
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        Icon {
                            visible: !moveAll.committing
                            anchors.verticalCenter: parent.verticalCenter
                            name: "swap"
                            size: 20
                            color: Theme.onAccent
                        }
                        BusySpinner {
                            visible: moveAll.committing
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: moveAll.moveText
                            font: Theme.font(15.5, Font.Bold)
                            color: Theme.onAccent
                        }
                    }
                }
            }
        }
    }
}
