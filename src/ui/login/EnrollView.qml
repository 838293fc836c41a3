import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Login

// The enrolment form: the organisation identifier (locked when the device already belongs to
// one), a four-digit PIN on the form's keypad, the error line and the submit button that runs
// the web sign-in. A completed enrolment closes the form. The keyboard's digits and Backspace act
// as the keypad's keys, except while the identifier field has the keyboard (it keeps its keys).
FocusScope {
    id: form
    objectName: "enrollView"
    required property QtObject context
    signal back()

    implicitWidth: 360
    implicitHeight: column.implicitHeight
    Keys.onPressed: (event) => { event.accepted = enrollModel.typeKey(event.key, event.modifiers, event.text) }
    Component.onCompleted: forceActiveFocus()

    EnrollFormModel {
        id: enrollModel
        context: form.context
        onFinished: form.back()
    }

    ColumnLayout {
        id: column
        width: 360
        spacing: 0

        BackLink {
            objectName: "enrollBack"
            Layout.fillWidth: true
            title: LoginTexts.text.back
            onClicked: form.back()
        }
        Text {
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: LoginTexts.text.enrollTitle
            font: Theme.font(23, Font.Bold)
            color: Theme.oklch(0.18, 0.008, 80)
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            Layout.topMargin: 2
            Layout.fillWidth: true
            text: LoginTexts.text.enrollSubtitle
            wrapMode: Text.Wrap
            font: Theme.font(13)
            color: Theme.oklch(0.50, 0.013, 80)
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: LoginTexts.text.slugLabel
            font: Theme.font(13, Font.DemiBold)
            color: Theme.oklch(0.28, 0.01, 80)
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            objectName: "slugFrame"
            Layout.topMargin: 6
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            radius: 6
            color: enrollModel.slugLocked ? Theme.oklch(0.96, 0.006, 80) : "white"
            border.width: 1
            border.color: slugField.input.activeFocus
                          ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                          : Theme.oklch(0.88, 0.01, 80)

            UIKitTextField {
                id: slugField
                objectName: "slugField"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                // The identifier reads left to right whatever the screen's direction.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                alignment: Text.AlignLeft
                enabled: !enrollModel.slugLocked
                text: enrollModel.slug
                placeholder: LoginTexts.text.slugPlaceholder
                keyboard: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLowercase
                font: Qt.font({ family: "IBM Plex Mono", pixelSize: 15 })
                onTextEdited: (text) => {
                    enrollModel.slug = text;
                    // The form may have normalised what was typed to what it already held.
                    if (slugField.input.text !== enrollModel.slug)
                        slugField.input.text = enrollModel.slug;
                }
            }
        }
        Text {
            objectName: "slugHint"
            Layout.topMargin: 6
            Layout.fillWidth: true
            text: enrollModel.hint
            wrapMode: Text.Wrap
            font: Theme.font(11.5)
            color: Theme.oklch(0.50, 0.013, 80)
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: LoginTexts.text.pinLabel
            font: Theme.font(13, Font.DemiBold)
            color: Theme.oklch(0.28, 0.01, 80)
            horizontalAlignment: Text.AlignLeft
        }
        PinDots {
            objectName: "enrollDots"
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignLeft
            spacing: 14
            dotSize: 13
            filledScale: 1
            filled: enrollModel.pinLength
        }
        Grid {
            objectName: "enrollKeypad"
            Layout.topMargin: 12
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            spacing: 12
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9"]
                delegate: KeyFace {
                    required property string modelData
                    objectName: "enrollKey" + modelData
                    digit: modelData
                    size: 70
                    fontSize: 24
                    onClicked: enrollModel.press(digit)
                }
            }
            Item { width: 70; height: 70 }
            KeyFace {
                objectName: "enrollKey0"
                digit: "0"
                size: 70
                fontSize: 24
                onClicked: enrollModel.press(digit)
            }
            MouseArea {
                objectName: "enrollBackspace"
                width: 70
                height: 70
                onClicked: enrollModel.deleteLast()
                Icon {
                    anchors.centerIn: parent
                    name: "backspace"
                    size: 26
                    color: Theme.oklch(0.50, 0.013, 80)
                }
            }
        }
        Text {
            objectName: "enrollMessage"
            Layout.topMargin: 8
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            text: enrollModel.message !== "" ? enrollModel.message : " "
            opacity: enrollModel.message !== "" ? 1 : 0
            font: Theme.font(12.5, Font.DemiBold)
            color: Theme.oklch(0.55, 0.15, 30)
        }
        PrimaryButton {
            objectName: "enrollSubmit"
            Layout.topMargin: 8
            Layout.fillWidth: true
            implicitHeight: 48
            title: enrollModel.submitTitle
            iconName: "user"
            disabled: !enrollModel.canSubmit
            onClicked: enrollModel.submit()
        }
    }
}
