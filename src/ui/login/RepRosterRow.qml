import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Login

// One rep of the roster: the badge, the name and the line under it (the session-ended notice in
// amber, else role and route), and a chevron. A tap reports the rep.
T.AbstractButton {
    id: row
    // The row's rep: the roster model's roles of the same names.
    required property string repId
    required property string name
    required property string initial
    required property real repL
    required property real repC
    required property real repH
    // "" when the row has no second line.
    required property string secondLine
    required property bool secondLineExpired

    leftPadding: 16
    rightPadding: 16
    topPadding: 13
    bottomPadding: 13
    implicitWidth: 360
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Rectangle {
        color: "white"
        radius: 9
        border.width: 1
        border.color: Theme.oklch(0.88, 0.01, 80)
    }
    contentItem: RowLayout {
        spacing: 13
        AgentAvatar {
            initial: row.initial
            l: row.repL
            c: row.repC
            h: row.repH
            size: 48
            fontSize: 19
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "rosterRowName"
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                font: Theme.font(15, Font.Bold)
                color: Theme.oklch(0.18, 0.008, 80)
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "rosterRowSecondLine"
                visible: row.secondLine !== ""
                Layout.fillWidth: true
                text: row.secondLine
                elide: Text.ElideRight
                font: Theme.font(12, row.secondLineExpired ? Font.DemiBold : Font.Normal)
                color: row.secondLineExpired ? Theme.oklch(0.72, 0.13, 75)
                                             : Theme.oklch(0.50, 0.013, 80)
                horizontalAlignment: Text.AlignLeft
            }
        }
        DirectionChevron {
            objectName: "rosterRowChevron"
            size: 20
            color: Theme.oklch(0.62, 0.012, 80)
        }
    }
}
