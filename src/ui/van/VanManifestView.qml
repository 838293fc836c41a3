import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Van

// The van manifest: the orders loaded onto one van (the transfer's destination, else the sales
// location; the rep may pick another here only), with their count, and "إزالة" per order or
// "إزالة الكل" to take them off the van. Rows leave when the app state republishes its orders.
//
//   context: the AppContext
//   signal dismissRequested()
Rectangle {
    id: sheet
    objectName: "vanManifest"
    required property QtObject context
    signal dismissRequested()
    readonly property VanManifestModel model: manifest

    color: Theme.paper
    // Laid out right to left whatever the tenant's direction.
    readonly property bool alwaysRightToLeft: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    VanManifestModel {
        id: manifest
        context: sheet.context
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SheetHeader {
            objectName: "manifestHeader"
            Layout.fillWidth: true
            title: manifest.texts.title
            cancelText: manifest.texts.close
            actionText: manifest.texts.removeAll
            actionShown: manifest.hasOrders
            actionDestructive: true
            onCancelRequested: sheet.dismissRequested()
            onActionRequested: manifest.removeAll()
        }
        // Header bar: the van picker and the count.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            color: Theme.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 8
                Icon {
                    name: "truck"
                    size: 16
                    color: Theme.ink3
                }
                T.AbstractButton {
                    id: vanButton
                    objectName: "vanPicker"
                    implicitWidth: vanLabel.implicitWidth
                    implicitHeight: 40
                    Accessible.name: manifest.vanText
                    onClicked: vanMenu.open()
                    contentItem: Item {
                        Row {
                            id: vanLabel
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                objectName: "vanName"
                                anchors.verticalCenter: parent.verticalCenter
                                text: manifest.vanText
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
                        id: vanMenu
                        objectName: "vanPickerMenu"
                        options: manifest.vanOptions
                        selectedId: manifest.vanId
                        onPicked: id => manifest.vanId = id
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                Pill {
                    objectName: "manifestCount"
                    visible: manifest.hasOrders
                    kind: ViewKit.Accent
                    text: manifest.countText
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
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "manifestEmpty"
                visible: !manifest.hasOrders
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
                        name: "truck"
                        size: 28
                        color: Theme.ink4
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: manifest.texts.emptyTitle
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.ink2
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: manifest.texts.emptyText
                    font: Theme.font(12.5)
                    color: Theme.ink3
                }
            }
            ListView {
                objectName: "manifestList"
                visible: manifest.hasOrders
                anchors.fill: parent
                // Rows that all show hold still.
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                model: manifest.orders
                delegate: Rectangle {
                    id: rowItem
                    required property string orderId
                    required property string customer
                    required property string number
                    required property string units
                    required property real total
                    required property string totalText
                    objectName: "manifestRow_" + orderId
                    width: ListView.view.width
                    height: content.implicitHeight + 20
                    color: Theme.surface
                    RowLayout {
                        id: content
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        spacing: 11
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Row {
                                Layout.fillWidth: true
                                spacing: 6
                                Text {
                                    text: rowItem.customer
                                    font: Theme.font(14, Font.DemiBold)
                                    color: Theme.ink
                                    maximumLineCount: 1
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
                                spacing: 3
                                Text {
                                    text: manifest.texts.items
                                    font: Theme.font(10.5)
                                    color: Theme.ink3
                                }
                                Num {
                                    text: rowItem.units
                                    font: Theme.font(11, Font.DemiBold)
                                    color: Theme.ink2
                                }
                                Num {
                                    text: rowItem.totalText
                                    font: Theme.font(11, Font.DemiBold)
                                    color: Theme.ink3
                                }
                            }
                        }
                        T.AbstractButton {
                            objectName: "removeOrder_" + rowItem.orderId
                            implicitWidth: removeLabel.implicitWidth + 20
                            implicitHeight: removeLabel.implicitHeight + 12
                            Accessible.name: manifest.texts.remove
                            onClicked: manifest.remove(rowItem.orderId)
                            background: Rectangle {
                                radius: height / 2
                                color: Theme.oklch(0.94, 0.030, 34)
                            }
                            contentItem: Item {
                                Row {
                                    id: removeLabel
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "x"
                                        size: 13
                                        color: Theme.danger
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: manifest.texts.remove
                                        font: Theme.font(12, Font.DemiBold)
                                        color: Theme.danger
                                    }
                                }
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
