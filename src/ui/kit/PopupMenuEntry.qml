import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// One row of a PopupMenu, 40 px high: an icon at the leading edge (the tick of the chosen
// entry, by default) and the label after it, cut with an ellipsis when it is too long.
//
//   label: string         the entry's text, also its accessible name
//   iconShown: bool       the icon shows (default false: an unticked entry)
//   iconName: string      default "check"
//   iconSize: real        default 14
//   labelInset: real      the label's distance from the leading edge (default 30)
//   textColor, iconColor  default ink and the accent's tick colour
//   signal clicked()      (T.AbstractButton)
T.AbstractButton {
    id: entry
    property string label
    property bool iconShown: false
    property string iconName: "check"
    property real iconSize: 14
    property real labelInset: 30
    property color textColor: Theme.ink
    property color iconColor: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)

    height: 40
    Accessible.name: label
    // The tick stands at the leading edge, the label after it, in either direction.
    readonly property list<Item> leadingToTrailing: [tick, labelText]

    contentItem: Item {
        Icon {
            id: tick
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.iconShown
            name: entry.iconName
            size: entry.iconSize
            color: entry.iconColor
        }
        Text {
            id: labelText
            anchors.left: parent.left
            anchors.leftMargin: entry.labelInset
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            text: entry.label
            font: Theme.font(14)
            color: entry.textColor
        }
    }
}
