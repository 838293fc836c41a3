import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers
import Dz.Catalog
import Dz.Order

// One order of the activity feed: the summary (date, number, status and marks, pieces and
// names, total) that expands in place to the actions, the lines, the totals and the note. Every
// text and every offered action comes from the feed's row.
//
//   context: QtObject        the AppContext (product thumbnails)
//   feed: QtObject           the ActivityFeedModel
//   entry: var               the row: {rawId, day, month, expanded, toggleLabel, number,
//                            statusText, statusKind, marks, piecesLine, total, canEdit,
//                            canConfirm, canDeliver, canCancel, lines, totals, note}
Column {
    id: root
    property QtObject context
    property QtObject feed
    property var entry: ({})
    readonly property color accentInk: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)

    T.AbstractButton {
        id: summary
        objectName: root.objectName + "_summary"
        width: root.width
        height: summaryRow.implicitHeight + 30
        Accessible.name: root.entry.toggleLabel || ""
        onClicked: root.feed.toggle(root.entry.rawId)
        contentItem: Item {}
        RowLayout {
            id: summaryRow
            x: 18
            y: 15
            width: parent.width - 36
            spacing: 14
            Column {
                Layout.preferredWidth: 50
                Layout.alignment: Qt.AlignVCenter
                spacing: 3
                Num {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.entry.day || ""
                    font: Theme.font(19, Font.Bold)
                    color: Theme.ink
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.entry.month || ""
                    font: Theme.font(11)
                    color: Theme.ink3
                }
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 3
                Flow {
                    width: parent.width
                    spacing: 9
                    Text {
                        objectName: root.objectName + "_number"
                        height: statusPill.height
                        verticalAlignment: Text.AlignVCenter
                        text: root.entry.number || ""
                        font.family: "monospace"
                        font.pixelSize: 14
                        font.bold: true
                        color: Theme.ink
                        LayoutMirroring.enabled: false
                    }
                    Pill {
                        id: statusPill
                        objectName: root.objectName + "_status"
                        kind: root.entry.statusKind || 0
                        dot: true
                        text: root.entry.statusText || ""
                    }
                    Repeater {
                        model: root.entry.marks || []
                        delegate: Pill {
                            required property var modelData
                            kind: modelData.kind
                            dot: modelData.dot
                            text: modelData.text
                        }
                    }
                }
                // The pieces line keeps to one line: a long names summary ends with an
                // ellipsis where the total beside it leaves too little room.
                Text {
                    readonly property bool mayElide: true
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    text: root.entry.piecesLine || ""
                    font: Theme.font(12)
                    color: Theme.ink3
                }
            }
            Num {
                objectName: root.objectName + "_total"
                Layout.leftMargin: 8
                Layout.alignment: Qt.AlignVCenter
                text: root.entry.total || ""
                font: Theme.font(15, Font.Bold)
                color: Theme.ink
            }
            Icon {
                Layout.alignment: Qt.AlignVCenter
                name: "chevronDown"
                size: 17
                color: Theme.ink4
                rotation: root.entry.expanded ? 180 : 0
                Behavior on rotation {
                    NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
                }
            }
        }
    }

    Loader {
        objectName: root.objectName + "_details"
        width: root.width
        active: root.entry.expanded === true
        visible: active
        sourceComponent: details
    }

    Rectangle {
        width: root.width
        height: 1
        color: Theme.lineSoft
    }

    Component {
        id: details
        Rectangle {
            color: Theme.sunken
            implicitHeight: detailsColumn.implicitHeight + 26
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity {
                NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
            }
            Column {
                id: detailsColumn
                x: 18
                y: 12
                width: parent.width - 36

                // The actions from the leading edge, wrapping on a narrow screen; cancel keeps
                // to the trailing end.
                Item {
                    width: parent.width
                    height: Math.max(actionFlow.height, cancelChip.visible ? cancelChip.height : 0) + 12
                    Flow {
                        id: actionFlow
                        anchors.left: parent.left
                        width: parent.width - (cancelChip.visible ? cancelChip.width + 8 : 0)
                        spacing: 8
                        ActionChip {
                            objectName: root.objectName + "_print"
                            iconName: "printer"
                            iconSize: 16
                            title: CustomersText.t.print
                            enabled: root.feed.printReady
                            tint: root.feed.printReady ? root.accentInk : Theme.ink4
                            opacity: root.feed.printReady ? 1 : 0.55
                            Accessible.name: CustomersText.t.printLabel
                            Accessible.description: root.feed.printHint
                            onClicked: root.feed.print(root.entry.rawId)
                        }
                        Repeater {
                            model: [
                                { suffix: "_pdf", format: ReceiptFormat.Thermal80,
                                  title: CustomersText.t.sharePdf,
                                  label: CustomersText.t.sharePdfLabel },
                                { suffix: "_a4", format: ReceiptFormat.A4,
                                  title: CustomersText.t.shareA4,
                                  label: CustomersText.t.shareA4Label }
                            ]
                            ShareReceiptButton {
                                id: share
                                required property var modelData
                                objectName: root.objectName + modelData.suffix
                                context: root.context
                                source: receipt
                                format: modelData.format
                                accessibleName: modelData.label
                                implicitHeight: 38

                                OrderReceiptSource {
                                    id: receipt
                                    feed: root.feed
                                    orderId: root.entry.rawId || ""
                                }
                                // The chip: the feed's other actions' outline and tint.
                                Rectangle {
                                    width: shareRow.implicitWidth + 24
                                    height: 38
                                    radius: 6
                                    color: Theme.surface
                                    border.width: 1
                                    border.color: Theme.line
                                    Row {
                                        id: shareRow
                                        anchors.centerIn: parent
                                        spacing: 6
                                        Icon {
                                            visible: !share.busy
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "share"
                                            size: 15
                                            color: root.accentInk
                                        }
                                        ShareBusyMark {
                                            objectName: "shareBusy"
                                            visible: share.busy
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 15
                                            ink: root.accentInk
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: share.modelData.title
                                            font: Theme.font(13, Font.DemiBold)
                                            color: root.accentInk
                                        }
                                    }
                                }
                            }
                        }
                        ActionChip {
                            objectName: root.objectName + "_edit"
                            visible: root.entry.canEdit === true
                            iconName: "edit"
                            title: CustomersText.t.edit
                            tint: root.accentInk
                            Accessible.name: CustomersText.t.editOrderLabel
                            Accessible.description: CustomersText.t.editOrderHint
                            onClicked: root.feed.editOrder(root.entry.rawId)
                        }
                        ActionChip {
                            objectName: root.objectName + "_confirm"
                            visible: root.entry.canConfirm === true
                            iconName: "checkCircle"
                            title: CustomersText.t.confirmDraft
                            tint: root.accentInk
                            Accessible.name: CustomersText.t.confirmDraftLabel
                            Accessible.description: CustomersText.t.confirmDraftHint
                            onClicked: root.feed.confirmDraft(root.entry.rawId)
                        }
                        ActionChip {
                            objectName: root.objectName + "_deliver"
                            visible: root.entry.canDeliver === true
                            iconName: "truck"
                            title: CustomersText.t.deliver
                            tint: root.accentInk
                            Accessible.name: CustomersText.t.deliverLabel
                            Accessible.description: CustomersText.t.deliverHint
                            onClicked: root.feed.deliver(root.entry.rawId)
                        }
                    }
                    ActionChip {
                        id: cancelChip
                        objectName: root.objectName + "_cancel"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        visible: root.entry.canCancel === true
                        iconName: "trash"
                        iconSize: 16
                        tint: Theme.danger
                        Accessible.name: CustomersText.t.cancelOrderLabel
                        Accessible.description: CustomersText.t.cancelOrderHint
                        onClicked: root.feed.requestCancel(root.entry.rawId)
                    }
                }

                Repeater {
                    model: root.entry.lines || []
                    delegate: Item {
                        id: line
                        required property var modelData
                        // The quantity, price and amount go on a line of their own under the
                        // name when beside it they would leave the name less room than its
                        // longest word: a name breaks only between its words.
                        readonly property real figuresWidth: 8 + qtyPrice.implicitWidth + 9
                                                             + Math.max(46, lineAmount.implicitWidth)
                        readonly property bool stacked: lineRow.width - 30 - 9 - 9 - figuresWidth
                                                        < longestWord.contentWidth
                        width: detailsColumn.width
                        height: lineRow.implicitHeight + 18
                        // The name laid out a word to a line: as wide as its longest word.
                        Text {
                            id: longestWord
                            visible: false
                            width: 1
                            wrapMode: Text.WordWrap
                            text: line.modelData.name
                            font: lineName.font
                        }
                        GridLayout {
                            id: lineRow
                            x: 4
                            y: 9
                            width: parent.width - 8
                            columns: 3
                            columnSpacing: 9
                            rowSpacing: 4
                            ProductThumb {
                                Layout.row: 0
                                Layout.column: 0
                                Layout.alignment: Qt.AlignVCenter
                                context: root.context
                                productId: line.modelData.productId
                                imagePath: line.modelData.imagePath
                                category: line.modelData.category
                                abbr: line.modelData.abbr
                                name: line.modelData.name
                                size: 30
                                radius: 4
                            }
                            Column {
                                Layout.row: 0
                                Layout.column: 1
                                Layout.columnSpan: line.stacked ? 2 : 1
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                spacing: 2
                                Text {
                                    id: lineName
                                    objectName: "orderLineName"
                                    width: parent.width
                                    // The whole name wraps, between words: its pack size tells
                                    // products apart.
                                    wrapMode: Text.WordWrap
                                    horizontalAlignment: Text.AlignLeft
                                    text: line.modelData.name
                                    font: Theme.font(13, Font.DemiBold)
                                    color: Theme.ink
                                }
                                Text {
                                    visible: line.modelData.note !== ""
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    wrapMode: Text.Wrap
                                    text: line.modelData.note
                                    font: Theme.font(11.5)
                                    color: Theme.ink3
                                }
                            }
                            // Quantity × price, then the amount: beside the name, or under it
                            // from the leading edge.
                            Item {
                                Layout.row: line.stacked ? 1 : 0
                                Layout.column: line.stacked ? 1 : 2
                                Layout.columnSpan: line.stacked ? 2 : 1
                                Layout.fillWidth: line.stacked
                                Layout.alignment: Qt.AlignVCenter
                                // At least 8 between the name and the figures.
                                implicitWidth: figures.implicitWidth + 8
                                implicitHeight: figures.implicitHeight
                                Row {
                                    id: figures
                                    anchors.left: parent.left
                                    anchors.leftMargin: line.stacked ? 0 : 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 9
                                    Num {
                                        id: qtyPrice
                                        objectName: "orderLineQtyPrice"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: line.modelData.qtyPrice
                                        font: Theme.font(12)
                                        color: Theme.ink3
                                    }
                                    Num {
                                        id: lineAmount
                                        objectName: "orderLineAmount"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: Math.max(46, implicitWidth)
                                        text: line.modelData.amount
                                        font: Theme.font(13, Font.Bold)
                                        color: Theme.ink
                                    }
                                }
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.lineSoft
                            opacity: 0.6
                        }
                    }
                }

                Column {
                    width: parent.width
                    spacing: 5
                    topPadding: 12
                    Repeater {
                        model: root.entry.totals || []
                        delegate: Item {
                            required property var modelData
                            x: 4
                            width: detailsColumn.width - 8
                            height: Math.max(totalLabel.implicitHeight, totalAmount.implicitHeight)
                            Text {
                                id: totalLabel
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                font: modelData.emphasised ? Theme.font(13.5, Font.Bold)
                                                           : Theme.font(12.5, Font.DemiBold)
                                color: modelData.emphasised ? Theme.ink : Theme.ink3
                            }
                            // The amount sits at the trailing edge and reads left to right:
                            // sign, number, then the currency.
                            StyledMoney {
                                id: totalAmount
                                objectName: "totalAmount"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                number: modelData.minus + modelData.amount
                                currency: modelData.currency
                                font: modelData.emphasised ? Theme.font(14, Font.Bold)
                                                           : Theme.font(12.5, Font.DemiBold)
                                color: modelData.ok ? Theme.ok : Theme.ink
                            }
                        }
                    }
                }

                Column {
                    visible: (root.entry.note || "") !== ""
                    x: 4
                    width: parent.width - 8
                    spacing: 4
                    topPadding: 12
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: CustomersText.t.noteTitle
                        font: Theme.font(11.5, Font.DemiBold)
                        color: Theme.ink3
                    }
                    Text {
                        objectName: root.objectName + "_note"
                        width: parent.width
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: root.entry.note || ""
                        font: Theme.font(13)
                        color: Theme.ink
                    }
                }
            }
        }
    }
}
