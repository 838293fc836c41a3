import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Settings

// The printer page: the status card, then by state a hint, the search section (search or stop,
// the printers found, strongest first) or the connected section (test page, unpair), and the
// last error. Over the window's printer manager; leaving the page stops a running scan.
Rectangle {
    id: root
    objectName: "printerSettingsView"
    required property QtObject context

    color: Theme.paper

    PrinterSettingsModel {
        id: printer
        context: root.context
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 16

            // The status card.
            Rectangle {
                objectName: "printerStatusCard"
                width: parent.width
                height: Math.max(cardTexts.implicitHeight, 22) + 24
                radius: 9
                color: Theme.sunken
                Icon {
                    id: cardIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "printer"
                    size: 22
                    color: printer.statusColor
                }
                Column {
                    id: cardTexts
                    anchors.left: cardIcon.right
                    anchors.leftMargin: 12
                    anchors.right: spinner.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "printerName"
                        // Latin names too start at the leading edge.
                        horizontalAlignment: Text.AlignLeft
                        width: parent.width
                        elide: Text.ElideRight
                        text: printer.printerName
                        font: Theme.font(14, Font.Bold)
                        color: Theme.ink
                    }
                    Text {
                        objectName: "printerStatus"
                        horizontalAlignment: Text.AlignLeft
                        width: parent.width
                        text: printer.statusText
                        font: Theme.font(12)
                        color: printer.statusColor
                    }
                }
                AccentSpinner {
                    id: spinner
                    objectName: "printerSpinner"
                    visible: printer.spinner
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                }
            }

            Text {
                objectName: "printerHint"
                visible: printer.section === "hint"
                width: parent.width
                wrapMode: Text.Wrap
                // At the leading edge in both directions (Arabic words alone would align right).
                horizontalAlignment: Text.AlignLeft
                text: printer.hint
                font: Theme.font(13)
                color: Theme.ink3
            }

            // The search section.
            Column {
                objectName: "printerSearchSection"
                visible: printer.section === "search"
                width: parent.width
                spacing: 12
                PrimaryButton {
                    objectName: "printerSearch"
                    visible: !printer.scanning
                    width: parent.width
                    implicitHeight: 48
                    title: SettingsTexts.text.searchPrinter
                    iconName: "search"
                    onClicked: printer.startScan()
                }
                GhostButton {
                    objectName: "printerStopSearch"
                    visible: printer.scanning
                    width: parent.width
                    implicitHeight: 48
                    title: SettingsTexts.text.stopSearch
                    onClicked: printer.stopScan()
                }
                Text {
                    objectName: "printerListPlaceholder"
                    horizontalAlignment: Text.AlignLeft
                    visible: !printer.hasPrinters
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: printer.listPlaceholder
                    font: Theme.font(12)
                    color: Theme.ink3
                }
                Column {
                    visible: printer.hasPrinters
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: printer.printers
                        T.AbstractButton {
                            objectName: "printerRow_" + index
                            width: parent.width
                            implicitHeight: 46
                            enabled: printer.rowsEnabled
                            Accessible.name: model.name
                            onClicked: printer.connectTo(index)
                            background: Rectangle { radius: 8; color: Theme.surface; border.color: Theme.line }
                            contentItem: Item {
                                Icon {
                                    id: rowIcon
                                    anchors.left: parent.left
                                    anchors.leftMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "printer"
                                    size: 18
                                    color: Theme.ink3
                                }
                                Text {
                                    objectName: "printerRowName"
                                    // Latin names too start at the leading edge.
                                    horizontalAlignment: Text.AlignLeft
                                    anchors.left: rowIcon.right
                                    anchors.leftMargin: 10
                                    anchors.right: rssi.left
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    elide: Text.ElideRight
                                    text: model.name
                                    font: Theme.font(13.5, Font.DemiBold)
                                    color: Theme.ink
                                }
                                Num {
                                    id: rssi
                                    objectName: "printerRowRssi"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: model.rssiText
                                    font: Theme.font(11.5)
                                    color: Theme.ink4
                                }
                            }
                        }
                    }
                }
            }

            // The connected section.
            Column {
                objectName: "printerConnectedSection"
                visible: printer.section === "connected"
                width: parent.width
                spacing: 10
                PrimaryButton {
                    objectName: "printerTestPage"
                    width: parent.width
                    implicitHeight: 48
                    title: SettingsTexts.text.printTestPage
                    iconName: "receipt"
                    disabled: !printer.testEnabled
                    Accessible.name: SettingsTexts.text.printTestPage
                    Accessible.description: printer.testHint
                    onClicked: printer.printTestPage()
                }
                GhostButton {
                    objectName: "printerUnpair"
                    width: parent.width
                    implicitHeight: 48
                    title: SettingsTexts.text.unpair
                    onClicked: printer.unpair()
                }
            }

            Text {
                objectName: "printerError"
                visible: printer.errorText !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: printer.errorText
                font: Theme.font(12)
                color: Theme.danger
            }
        }
    }
}
