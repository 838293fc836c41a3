import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Login

// The PIN pad of the picked rep: the rep, four dots, the message line, the round keypad and the
// offline note; the session-expired card instead when the rep's session has ended. The pad
// swings sideways when an attempt fails. The keyboard's digits and Backspace act as its keys;
// the pad takes the keyboard when it opens, and a key that loses it (disabled by a lock) hands it
// back to the pad.
FocusScope {
    id: pad
    objectName: "pinPad"
    required property QtObject context
    property string repId
    signal back()
    signal reenroll()

    implicitWidth: 360
    implicitHeight: pinModel.expired ? expiredCard.implicitHeight : padColumn.implicitHeight
    Keys.onPressed: (event) => { event.accepted = pinModel.typeKey(event.key, event.modifiers, event.text) }
    Component.onCompleted: forceActiveFocus()

    PinPadModel {
        id: pinModel
        context: pad.context
        repId: pad.repId
    }

    Connections {
        target: pinModel
        function onShakeChanged() {
            if (pinModel.shake) {
                shakeAnimation.restart();
            } else {
                shakeAnimation.stop();
                shakeOffset.x = 0;
            }
        }
    }
    SequentialAnimation {
        id: shakeAnimation
        NumberAnimation { target: shakeOffset; property: "x"; to: -6; duration: 58 }
        NumberAnimation { target: shakeOffset; property: "x"; to: 0; duration: 58 }
        NumberAnimation { target: shakeOffset; property: "x"; to: -6; duration: 58 }
        NumberAnimation { target: shakeOffset; property: "x"; to: 0; duration: 58 }
    }

    ColumnLayout {
        id: padColumn
        visible: !pinModel.expired
        width: 360
        spacing: 0
        transform: Translate { id: shakeOffset }

        BackLink {
            objectName: "pinBack"
            Layout.fillWidth: true
            title: LoginTexts.text.switchAccount
            onClicked: pad.back()
        }
        AgentAvatar {
            Layout.topMargin: 14
            Layout.alignment: Qt.AlignHCenter
            initial: pinModel.repInitial
            l: pinModel.repL
            c: pinModel.repC
            h: pinModel.repH
            size: 68
            fontSize: 27
        }
        Text {
            objectName: "pinRepName"
            Layout.topMargin: 10
            Layout.alignment: Qt.AlignHCenter
            text: pinModel.repName
            font: Theme.font(19, Font.Bold)
            color: Theme.oklch(0.18, 0.008, 80)
        }
        Text {
            objectName: "pinRepDetail"
            visible: pinModel.detailLine !== ""
            Layout.topMargin: 4
            Layout.alignment: Qt.AlignHCenter
            text: pinModel.detailLine
            font: Theme.font(13)
            color: Theme.oklch(0.50, 0.013, 80)
        }
        Text {
            objectName: "pinPrompt"
            Layout.topMargin: 28
            Layout.alignment: Qt.AlignHCenter
            text: LoginTexts.text.enterPin
            font: Theme.font(13, Font.DemiBold)
            color: Theme.oklch(0.28, 0.01, 80)
        }
        PinDots {
            objectName: "pinDots"
            Layout.topMargin: 16
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            dotSize: 15
            filledScale: 1.05
            filled: pinModel.pinLength
            error: pinModel.err
        }
        Text {
            objectName: "pinMessage"
            Layout.topMargin: 10
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: pinModel.message !== "" ? pinModel.message : " "
            opacity: pinModel.message !== "" ? 1 : 0
            font: Theme.font(12.5, Font.DemiBold)
            color: Theme.oklch(0.55, 0.15, 30)
        }
        Grid {
            objectName: "pinKeypad"
            Layout.topMargin: 14
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            spacing: 14
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9"]
                delegate: KeyFace {
                    required property string modelData
                    objectName: "pinKey" + modelData
                    digit: modelData
                    size: 78
                    fontSize: 27
                    enabled: !pinModel.lockedOut
                    onClicked: pinModel.press(digit)
                }
            }
            Item { width: 78; height: 78 }
            KeyFace {
                objectName: "pinKey0"
                digit: "0"
                size: 78
                fontSize: 27
                enabled: !pinModel.lockedOut
                onClicked: pinModel.press(digit)
            }
            MouseArea {
                objectName: "pinBackspace"
                width: 78
                height: 78
                onClicked: pinModel.deleteLast()
                Icon {
                    anchors.centerIn: parent
                    name: "backspace"
                    size: 30
                    color: Theme.oklch(0.50, 0.013, 80)
                }
            }
        }
        Row {
            Layout.topMargin: 26
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                size: 14
                color: Theme.oklch(0.50, 0.013, 80)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: LoginTexts.text.offlineNote
                font: Theme.font(12.5)
                color: Theme.oklch(0.50, 0.013, 80)
            }
        }
    }

    SessionExpiredCard {
        id: expiredCard
        visible: pinModel.expired
        name: pinModel.repName
        initial: pinModel.repInitial
        repL: pinModel.repL
        repC: pinModel.repC
        repH: pinModel.repH
        onBack: pad.back()
        onReenroll: pad.reenroll()
    }
}
