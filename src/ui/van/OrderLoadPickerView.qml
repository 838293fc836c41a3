import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Van

// The load-from-orders picker: the delivery orders that may still be loaded, by delivery date,
// each a row the rep ticks; "إضافة" puts the ticked orders' quantities into the transfer list,
// "إلغاء" drops the ticks. Built on each opening, so the ticks start from the list's selection.
//
//   context: the AppContext
//   signal dismissRequested()
Rectangle {
    id: sheet
    objectName: "orderLoadPicker"
    required property QtObject context
    signal dismissRequested()
    readonly property OrderPickerModel model: picker

    color: Theme.paper
    // Laid out right to left whatever the tenant's direction.
    readonly property bool alwaysRightToLeft: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    OrderPickerModel {
        id: picker
        context: sheet.context
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SheetHeader {
            objectName: "pickerHeader"
            Layout.fillWidth: true
            title: picker.texts.title
            cancelText: picker.texts.cancel
            actionText: picker.texts.add
            actionBold: true
            onCancelRequested: sheet.dismissRequested()
            onActionRequested: {
                picker.apply();
                sheet.dismissRequested();
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "pickerEmpty"
                visible: picker.empty
                anchors.centerIn: parent
                width: Math.min(240, parent.width - 40)
                spacing: 12
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    radius: 32
                    color: Theme.sunken
                    Icon {
                        anchors.centerIn: parent
                        name: "clipboard"
                        size: 28
                        color: Theme.ink4
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: picker.texts.emptyTitle
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.ink2
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: picker.texts.emptyText
                    font: Theme.font(12.5)
                    color: Theme.ink3
                }
            }
            ListView {
                objectName: "pickerList"
                visible: !picker.empty
                anchors.fill: parent
                clip: true
                model: picker.orders
                delegate: Rectangle {
                    id: rowItem
                    required property string orderId
                    required property string customer
                    required property string number
                    required property string units
                    required property string date
                    required property real total
                    required property string totalText
                    required property bool selected
                    width: ListView.view.width
                    height: button.implicitHeight + 12
                    color: Theme.surface
                    T.AbstractButton {
                        id: button
                        objectName: "pickerRow_" + rowItem.orderId
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.topMargin: 6
                        anchors.bottomMargin: 6
                        implicitHeight: content.implicitHeight + 8
                        Accessible.name: rowItem.customer
                        Accessible.checked: rowItem.selected
                        onClicked: picker.toggle(rowItem.orderId)
                        contentItem: RowLayout {
                            id: content
                            spacing: 11
                            Icon {
                                objectName: "pickerCheck"
                                name: rowItem.selected ? "checkCircleFill" : "circle"
                                size: 22
                                color: rowItem.selected ? Theme.accent : Theme.ink4
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                // The total keeps the room it needs: where the name and the
                                // order's number do not fit beside it, the number goes under the
                                // name and the name wraps.
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    TextMetrics {
                                        id: customerMetrics
                                        font: Theme.font(14, Font.DemiBold)
                                        text: rowItem.customer
                                    }
                                    Text {
                                        width: Math.min(Math.ceil(customerMetrics.advanceWidth) + 1, parent.width)
                                        text: rowItem.customer
                                        font: Theme.font(14, Font.DemiBold)
                                        color: Theme.ink
                                        wrapMode: Text.Wrap
                                    }
                                    Text {
                                        visible: rowItem.number !== ""
                                        text: rowItem.number
                                        font: Theme.font(11)
                                        color: Theme.ink3
                                    }
                                }
                                Row {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Row {
                                        spacing: 3
                                        Text {
                                            text: picker.texts.items
                                            font: Theme.font(10.5)
                                            color: Theme.ink3
                                        }
                                        Num {
                                            text: rowItem.units
                                            font: Theme.font(11, Font.DemiBold)
                                            color: Theme.ink2
                                        }
                                    }
                                    Text {
                                        visible: rowItem.date !== ""
                                        // Right to left, so that the separator stands between the count and the date.
                                        text: "\u200F" + rowItem.date
                                        font: Theme.font(10.5)
                                        color: Theme.ink3
                                    }
                                }
                            }
                            Num {
                                text: rowItem.totalText
                                font: Theme.font(13, Font.Bold)
                                color: Theme.ink
                            }
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.lineSoft
                    }
                }
            }
        }
    }
}
