import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Login

// What the PIN pad shows instead of the keypad when the rep's server session has expired: the
// rep, a warning, and the one way on: signing in again.
ColumnLayout {
    id: card
    objectName: "sessionExpiredCard"
    property string name
    property string initial
    property real repL
    property real repC
    property real repH
    signal back()
    signal reenroll()

    width: 360
    spacing: 0

    BackLink {
        objectName: "expiredBack"
        Layout.fillWidth: true
        title: LoginTexts.text.switchAccount
        onClicked: card.back()
    }
    AgentAvatar {
        Layout.topMargin: 14
        Layout.alignment: Qt.AlignHCenter
        initial: card.initial
        l: card.repL
        c: card.repC
        h: card.repH
        size: 68
        fontSize: 27
    }
    Text {
        Layout.topMargin: 10
        Layout.alignment: Qt.AlignHCenter
        text: card.name
        font: Theme.font(19, Font.Bold)
        color: Theme.oklch(0.18, 0.008, 80)
    }
    Rectangle {
        Layout.topMargin: 24
        Layout.alignment: Qt.AlignHCenter
        width: 56
        height: 56
        radius: 12
        color: Theme.oklch(0.96, 0.05, 85)
        Icon {
            anchors.centerIn: parent
            name: "alert"
            size: 28
            color: Theme.oklch(0.72, 0.13, 75)
        }
    }
    Text {
        objectName: "sessionExpiredTitle"
        Layout.topMargin: 14
        Layout.alignment: Qt.AlignHCenter
        text: LoginTexts.text.sessionExpiredTitle
        font: Theme.font(17, Font.Bold)
        color: Theme.oklch(0.18, 0.008, 80)
    }
    Text {
        Layout.topMargin: 6
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 320
        text: LoginTexts.text.sessionExpiredBody
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        lineHeightMode: Text.FixedHeight
        lineHeight: 13 * 1.6 + 3
        font: Theme.font(13)
        color: Theme.oklch(0.50, 0.013, 80)
    }
    PrimaryButton {
        objectName: "reenrollButton"
        Layout.topMargin: 24
        Layout.fillWidth: true
        implicitHeight: 48
        title: LoginTexts.text.signInAgain
        iconName: "refresh"
        onClicked: card.reenroll()
    }
}
