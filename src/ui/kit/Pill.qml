import QtQuick
import Dz.Kit

// A status capsule: an optional dot, then `text` or the given content, in the kind's colours.
Item {
    id: root
    property int kind: ViewKit.Muted
    property bool dot: false
    property string text
    default property alias content: row.data
    readonly property color textColor: ViewKit.pillTextColor(kind, Theme.accentMoveMode)
    readonly property font textFont: Theme.font(11.5, Font.DemiBold)

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: ViewKit.pillBackground(root.kind, Theme.accentMoveMode)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Rectangle {
            visible: root.dot
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: root.textColor
        }
        Text {
            visible: root.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.textFont
            color: root.textColor
        }
    }
}
