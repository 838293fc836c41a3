import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The back link at the top of a pane: a chevron and a label at the leading edge, across the
// pane's width.
T.AbstractButton {
    id: link
    property string title

    implicitWidth: 360
    implicitHeight: Math.max(20, row.implicitHeight)

    contentItem: Item {
        Row {
            id: row
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            DirectionChevron {
                objectName: "backLinkChevron"
                anchors.verticalCenter: parent.verticalCenter
                back: true
                size: 16
                color: Theme.oklch(0.50, 0.013, 80)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: link.title
                font: Theme.font(13, Font.DemiBold)
                color: Theme.oklch(0.50, 0.013, 80)
            }
        }
    }
}
