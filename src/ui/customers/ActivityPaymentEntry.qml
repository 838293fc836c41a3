import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// One payment of the activity feed: the summary (date, banknote tile, method and pending pill,
// number, the amount after a minus sign) that opens a bar with the edit and delete actions.
//
//   feed: QtObject           the ActivityFeedModel
//   entry: var               the row: {rawId, day, month, expanded, title, pending, number,
//                            amount, accessibleLabel, accessibleHint}
Column {
    id: root
    property QtObject feed
    property var entry: ({})
    readonly property color accentInk: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)

    T.AbstractButton {
        id: summary
        objectName: root.objectName + "_summary"
        width: root.width
        height: summaryRow.implicitHeight + 30
        Accessible.name: root.entry.accessibleLabel || ""
        Accessible.description: root.entry.accessibleHint || ""
        onClicked: root.feed.toggle(root.entry.rawId)
        contentItem: Item {}
        // The amount keeps its whole width. Beside the texts while they keep the room they need
        // (the title, the pending pill, the number); on a line of its own under them, at the
        // trailing edge, where it would leave them less (a narrow window, a long amount).
        readonly property real besideRoom: summaryRow.width - 50 - 34 - 17
            - 4 * summaryRow.columnSpacing - 8 - amount.implicitWidth
        readonly property real textsNeed: Math.max(titleText.implicitWidth,
            pendingPill.visible ? pendingPill.implicitWidth : 0, numberText.implicitWidth)
        readonly property bool amountBelow: besideRoom < textsNeed
        GridLayout {
            id: summaryRow
            x: 18
            y: 15
            width: parent.width - 36
            columns: 5
            columnSpacing: 14
            rowSpacing: 6
            Column {
                Layout.row: 0
                Layout.column: 0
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
            Rectangle {
                Layout.row: 0
                Layout.column: 1
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                Layout.alignment: Qt.AlignVCenter
                radius: 6
                color: Theme.okSoft
                Icon {
                    anchors.centerIn: parent
                    name: "banknote"
                    size: 18
                    color: Theme.ok
                }
            }
            Column {
                Layout.row: 0
                Layout.column: 2
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Flow {
                    width: parent.width
                    spacing: 8
                    Text {
                        id: titleText
                        objectName: root.objectName + "_title"
                        height: Math.max(implicitHeight, pendingPill.implicitHeight)
                        verticalAlignment: Text.AlignVCenter
                        text: root.entry.title || ""
                        font: Theme.font(13.5, Font.DemiBold)
                        color: Theme.ink
                    }
                    Pill {
                        id: pendingPill
                        objectName: root.objectName + "_pending"
                        visible: root.entry.pending === true
                        kind: root.entry.pendingKind || 0
                        dot: true
                        text: CustomersText.t.pendingSync
                    }
                }
                // Left to right in itself, at the leading edge of the column.
                Text {
                    id: numberText
                    objectName: root.objectName + "_number"
                    anchors.left: parent.left
                    text: root.entry.number || ""
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.ink3
                }
            }
            Num {
                id: amount
                objectName: root.objectName + "_amount"
                Layout.row: summary.amountBelow ? 1 : 0
                Layout.column: summary.amountBelow ? 1 : 3
                Layout.columnSpan: summary.amountBelow ? 4 : 1
                Layout.leftMargin: summary.amountBelow ? 0 : 8
                Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                text: CustomersText.t.minus + (root.entry.amount || "")
                font: Theme.font(14, Font.Bold)
                color: Theme.ok
            }
            Icon {
                Layout.row: 0
                Layout.column: 4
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

    Rectangle {
        objectName: root.objectName + "_actions"
        visible: root.entry.expanded === true
        width: root.width
        height: visible ? 54 : 0
        color: Theme.sunken
        ActionChip {
            objectName: root.objectName + "_edit"
            anchors.left: parent.left
            anchors.leftMargin: 18
            y: 2
            iconName: "edit"
            title: CustomersText.t.edit
            tint: root.accentInk
            Accessible.name: CustomersText.t.editPaymentLabel
            Accessible.description: CustomersText.t.editPaymentHint
            onClicked: root.feed.editPayment(root.entry.rawId)
        }
        ActionChip {
            objectName: root.objectName + "_delete"
            anchors.right: parent.right
            anchors.rightMargin: 18
            y: 2
            iconName: "trash"
            iconSize: 16
            tint: Theme.danger
            Accessible.name: CustomersText.t.deletePaymentLabel
            Accessible.description: CustomersText.t.deletePaymentHint
            onClicked: root.feed.requestDeletePayment(root.entry.rawId)
        }
    }

    Rectangle {
        width: root.width
        height: 1
        color: Theme.lineSoft
    }
}
