import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Login

// The roster pane: the reps enrolled on this device, one row each in the roster's order, the
// new-rep row and the footer. It reports taps and keeps nothing.
ColumnLayout {
    id: roster
    objectName: "agentRoster"
    // The rows (RepRosterModel).
    property var reps
    // "مساحة عمل " and the workspace; "" for none.
    property string workspaceLine
    signal pick(string repId)
    signal enroll()

    width: 360
    spacing: 10

    ColumnLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        spacing: 2
        Text {
            objectName: "rosterTitle"
            Layout.fillWidth: true
            text: LoginTexts.text.chooseAccount
            font: Theme.font(23, Font.Bold)
            color: Theme.oklch(0.18, 0.008, 80)
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "rosterWorkspace"
            visible: roster.workspaceLine !== ""
            Layout.fillWidth: true
            text: roster.workspaceLine
            font: Theme.font(13)
            color: Theme.oklch(0.50, 0.013, 80)
            horizontalAlignment: Text.AlignLeft
        }
    }

    Rectangle {
        objectName: "rosterEmpty"
        visible: !roster.reps || roster.reps.count === 0
        Layout.fillWidth: true
        implicitHeight: emptyRow.implicitHeight + 32
        color: "white"
        radius: 9
        border.width: 1
        border.color: Theme.oklch(0.88, 0.01, 80)
        Row {
            id: emptyRow
            anchors.centerIn: parent
            spacing: 9
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "user"
                size: 18
                color: Theme.oklch(0.50, 0.013, 80)
            }
            Text {
                objectName: "rosterEmptyText"
                anchors.verticalCenter: parent.verticalCenter
                text: LoginTexts.text.emptyRoster
                font: Theme.font(13)
                color: Theme.oklch(0.50, 0.013, 80)
            }
        }
    }

    Repeater {
        model: roster.reps
        delegate: RepRosterRow {
            objectName: "rosterRow:" + repId
            Layout.fillWidth: true
            onClicked: roster.pick(repId)
        }
    }

    T.AbstractButton {
        id: newRep
        objectName: "newRepRow"
        Layout.fillWidth: true
        Layout.topMargin: 4
        leftPadding: 16
        rightPadding: 16
        topPadding: 13
        bottomPadding: 13
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        onClicked: roster.enroll()

        background: Rectangle {
            color: "white"
            radius: 9
            border.width: 1
            border.color: Theme.oklch(0.88, 0.01, 80)
        }
        contentItem: RowLayout {
            spacing: 9
            Rectangle {
                width: 48
                height: 48
                radius: 9
                color: Theme.accentTint(0.97, 0.018, Theme.accentMoveMode)
                border.width: 1
                border.color: Theme.accentTint(0.89, 0.06, Theme.accentMoveMode)
                Icon {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 18
                    weight: Font.DemiBold
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
            }
            Text {
                Layout.fillWidth: true
                text: LoginTexts.text.newRep
                font: Theme.font(15, Font.Bold)
                color: Theme.oklch(0.18, 0.008, 80)
                horizontalAlignment: Text.AlignLeft
            }
            DirectionChevron {
                objectName: "newRepChevron"
                size: 20
                color: Theme.oklch(0.62, 0.012, 80)
            }
        }
    }

    Row {
        objectName: "rosterFooter"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 14
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "lock"
            size: 14
            color: Theme.oklch(0.50, 0.013, 80)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: LoginTexts.text.dataOnDevice
            font: Theme.font(12.5)
            color: Theme.oklch(0.50, 0.013, 80)
        }
    }
}
