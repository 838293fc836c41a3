import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// One shop of the client picker: mark, name, summary line, balance pill and "open now". Takes
// the picker rows' roles (shopId, name, summary, balanceText, inDebt, refused, current, mark).
T.AbstractButton {
    id: row
    required property string shopId
    required property string name
    required property string summary
    required property string balanceText
    required property bool inDebt
    required property bool refused
    required property bool current
    required property var mark

    objectName: "pickerRow_" + shopId
    implicitHeight: Math.max(68, texts.implicitHeight + 24)
    Accessible.name: name

    background: Rectangle {
        radius: 8
        color: row.down ? Theme.sunken : "transparent"
    }
    contentItem: Item {
        ShopMark {
            id: markItem
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 44
            shop: row.mark
        }
        Column {
            id: texts
            anchors.left: markItem.right
            anchors.leftMargin: 13
            anchors.right: trailing.left
            anchors.rightMargin: 13
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "pickerRowName"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                // The whole name, on a second line where a long balance leaves it little room.
                wrapMode: Text.Wrap
                text: row.name
                font: Theme.font(14, Font.Bold)
                color: Theme.ink
            }
            Row {
                width: parent.width
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "mapPin"
                    size: 13
                    color: Theme.ink3
                }
                Text {
                    objectName: "pickerSummary"
                    // One line at most: area, tier and last order, cut short when the row is narrow.
                    property bool mayElide: true
                    width: parent.width - 17
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: row.summary
                    font: Theme.font(12)
                    color: Theme.ink3
                }
            }
        }
        Column {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Pill {
                objectName: "pickerBalance"
                anchors.right: parent.right
                kind: row.inDebt || row.refused ? ViewKit.Danger : ViewKit.Ok
                dot: true
                Num {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.inDebt
                    text: row.balanceText
                    font: Theme.font(11.5, Font.DemiBold)
                    color: ViewKit.pillTextColor(ViewKit.Danger, Theme.accentMoveMode)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.inDebt
                    text: row.balanceText
                    font: Theme.font(11.5, Font.DemiBold)
                    color: ViewKit.pillTextColor(row.refused ? ViewKit.Danger : ViewKit.Ok,
                                                 Theme.accentMoveMode)
                }
            }
            Text {
                objectName: "pickerOpenNow"
                // The column lines up at the row's trailing edge, under the balance pill.
                readonly property bool trailsByDesign: true
                visible: row.current
                anchors.right: parent.right
                text: CustomersText.t.openNow
                font: Theme.font(11, Font.Bold)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            }
        }
    }
}
