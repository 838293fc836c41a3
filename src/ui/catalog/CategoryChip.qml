import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// One chip of the catalogue's category row: the title and its count, filled with the accent
// when selected, white with a border otherwise.
T.AbstractButton {
    id: chip
    property string title
    property string countText
    property bool selected: false

    implicitHeight: 38
    implicitWidth: row.implicitWidth + 30
    Accessible.name: title

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode) : Theme.surface
        border.width: chip.selected ? 0 : 1
        border.color: Theme.line
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 7
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                font: Theme.font(13.5, Font.DemiBold)
                color: chip.selected ? Theme.onAccent : Theme.ink3
            }
            Num {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.countText
                font: Theme.font(11, Font.DemiBold)
                color: chip.selected ? Theme.onAccent : Theme.ink3
                opacity: 0.7
            }
        }
    }
}
