import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A section row of the console's sidebar: icon and title; the selected row in the accent on the
// accent tint.
T.AbstractButton {
    id: row
    property string title
    property string iconName
    property bool selected: false
    readonly property color tone: selected ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                                           : Theme.ink2

    implicitHeight: content.implicitHeight + 24
    Accessible.name: title
    Accessible.selected: selected

    contentItem: Item {
        Row {
            id: content
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.iconName
                size: 18
                color: row.tone
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                font: Theme.font(15, Font.DemiBold)
                color: row.tone
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: row.selected ? Theme.accentTint(0.94, 0.035, Theme.accentMoveMode) : "transparent"
    }
}
