import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Van

// The transfer list: a header with the count, a toolbar that opens the three sheets, the lines
// or the empty state, and the confirm footer with its destination hint. Built beside the grid
// (wide, no close button) and in the compact drawer (closable). The sheets rise over
// `sheetLayer`; their flags are this pane's own.
//
//   context: the AppContext
//   sheetLayer: Item          where the sheets are laid (over the window, or the drawer)
//   closable: bool            the header's close button
//   signal closeRequested()   the close button
//   signal confirmed()        a transfer from this pane succeeded
Rectangle {
    id: pane
    objectName: "loadListPane"
    required property QtObject context
    property Item sheetLayer: pane
    property bool closable: false
    signal closeRequested()
    signal confirmed()
    readonly property LoadListModel model: list

    property bool orderPickerOpen: false
    property bool manifestOpen: false
    property bool moveAllOpen: false

    color: Theme.surface

    LoadListModel {
        id: list
        context: pane.context
        onConfirmed: pane.confirmed()
    }

    // The rule along the leading edge, between the pane and the grid (anchors mirror: the left
    // anchor is the right edge right to left).
    Rectangle {
        objectName: "loadListRule"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 1
        color: Theme.lineSoft
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        // Header.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 58
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                Icon {
                    name: "truck"
                    size: 18
                    color: Theme.ink
                }
                Text {
                    text: list.texts.title
                    font: Theme.font(15, Font.Bold)
                    color: Theme.ink
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }
                Pill {
                    objectName: "loadCountPill"
                    visible: list.countShown
                    kind: ViewKit.Accent
                    text: list.countText
                }
                T.AbstractButton {
                    objectName: "loadListClose"
                    visible: pane.closable
                    enabled: !list.committing
                    implicitWidth: 30
                    implicitHeight: 30
                    Accessible.name: list.texts.close
                    onClicked: pane.closeRequested()
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "x"
                            size: 18
                            color: Theme.ink3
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

        // The toolbar and the lines (or the empty state) scroll as one under the header; the
        // confirm button stays below them, always in reach (a phone held sideways leaves them
        // little room).
        ListView {
            id: lines
            objectName: "loadLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: list.lines
            header: Item {
                width: lines.width
                // The toolbar, its rule, and the gap above the first line.
                height: toolbar.implicitHeight + 20 + 8
                RowLayout {
                    id: toolbar
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    Repeater {
                        model: [
                            { key: "fromOrders", icon: "clipboard" },
                            { key: "onTheVan", icon: "truck" },
                            { key: "moveAll", icon: "swap" }
                        ]
                        T.AbstractButton {
                            required property var modelData
                            objectName: "toolbar_" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: toolLabel.implicitHeight + 16
                            enabled: !list.committing
                            opacity: enabled ? 1 : 0.5
                            Accessible.name: list.texts[modelData.key]
                            onClicked: {
                                if (modelData.key === "fromOrders")
                                    pane.orderPickerOpen = true;
                                else if (modelData.key === "onTheVan")
                                    pane.manifestOpen = true;
                                else
                                    pane.moveAllOpen = true;
                            }
                            background: Rectangle {
                                radius: 8
                                color: Theme.sunken
                            }
                            contentItem: Column {
                                id: toolLabel
                                spacing: 4
                                topPadding: 8
                                bottomPadding: 8
                                Icon {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    name: modelData.icon
                                    size: 16
                                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: list.texts[modelData.key]
                                    font: Theme.font(11, Font.DemiBold)
                                    color: Theme.ink2
                                    maximumLineCount: 1
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    y: toolbar.implicitHeight + 20 - 1
                    height: 1
                    color: Theme.lineSoft
                }
            }
            delegate: LoadListLine {
                x: 8
                width: ListView.view.width - 16
                context: pane.context
                texts: list.texts
                onQtyRequested: (productId, qty) => list.setQty(productId, qty)
            }
            // The empty state, centred in what the toolbar leaves of the list, 30 clear of it.
            footer: Item {
                width: lines.width
                height: list.empty
                        ? Math.max(emptyState.implicitHeight + 60,
                                   lines.height - (lines.headerItem ? lines.headerItem.height : 0))
                        : 8
                Column {
                    id: emptyState
                    objectName: "loadListEmpty"
                    visible: list.empty
                    anchors.centerIn: parent
                    width: Math.min(220, parent.width - 60)
                    spacing: 12
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 64
                        radius: 32
                        color: Theme.sunken
                        Icon {
                            anchors.centerIn: parent
                            name: "box"
                            size: 28
                            color: Theme.ink4
                        }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: list.texts.emptyTitle
                        font: Theme.font(14, Font.DemiBold)
                        color: Theme.ink2
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: list.texts.emptyText
                        font: Theme.font(12.5)
                        color: Theme.ink3
                    }
                }
            }
        }

        // Footer: the confirm button and the destination hint.
        Rectangle {
            visible: !list.empty
            Layout.fillWidth: true
            Layout.preferredHeight: footer.implicitHeight + 28
            color: Theme.surface
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.lineSoft
            }
            Column {
                id: footer
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                spacing: 12
                T.AbstractButton {
                    id: confirmButton
                    objectName: "confirmTransfer"
                    width: parent.width
                    implicitHeight: 52
                    enabled: list.confirmEnabled
                    opacity: enabled ? 1 : 0.5
                    Accessible.name: list.confirmText
                    onClicked: list.confirm()
                    background: Rectangle {
                        objectName: "confirmFill"
                        radius: 6
                        color: Theme.accent
                    }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 10
                            Icon {
                                visible: !list.committing
                                anchors.verticalCenter: parent.verticalCenter
                                name: "checkCircle"
                                size: 20
                                color: Theme.onAccent
                            }
                            BusySpinner {
                                visible: list.committing
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                objectName: "confirmLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: list.confirmText
                                font: Theme.font(15.5, Font.Bold)
                                color: Theme.onAccent
                            }
                        }
                    }
                }
                Text {
                    objectName: "destinationHint"
                    visible: list.hintShown
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: list.texts.hint
                    font: Theme.font(11.5)
                    color: Theme.ink3
                }
            }
        }
    }

    // The sheets, over the sheet layer.
    BottomSheet {
        parent: pane.sheetLayer
        anchors.fill: parent
        z: 10
        open: pane.orderPickerOpen
        sheetHeight: Math.min(640, parent.height * 0.85)
        onDismissRequested: pane.orderPickerOpen = false
        OrderLoadPickerView {
            context: pane.context
            onDismissRequested: pane.orderPickerOpen = false
        }
    }
    BottomSheet {
        parent: pane.sheetLayer
        anchors.fill: parent
        z: 10
        open: pane.manifestOpen
        sheetHeight: Math.min(640, parent.height * 0.85)
        onDismissRequested: pane.manifestOpen = false
        VanManifestView {
            context: pane.context
            onDismissRequested: pane.manifestOpen = false
        }
    }
    BottomSheet {
        parent: pane.sheetLayer
        anchors.fill: parent
        z: 10
        open: pane.moveAllOpen
        sheetHeight: Math.min(460, parent.height * 0.85)
        onDismissRequested: pane.moveAllOpen = false
        MoveAllView {
            context: pane.context
            onDismissRequested: pane.moveAllOpen = false
        }
    }
}
