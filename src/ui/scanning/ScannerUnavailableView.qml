import QtQuick
import Dz.Kit
import Dz.Scanning

// The panel shown instead of the camera: why it cannot be used, the way to the settings when
// the permission is missing, and (when `manualEntry`) a field to type the code.
//
//   availability: int        0 available, 1 permission denied, 2 unsupported
//   camera: QtObject         the backend whose settings page the button opens
//   manualEntry: bool        shows the manual-entry row
//   signal manualSubmitted(string code)   the typed code, trimmed
Item {
    id: root
    property int availability: 2
    property QtObject camera: null
    property bool manualEntry: true
    signal manualSubmitted(string code)

    ScannerUnavailableModel {
        id: panel
        availability: root.availability
        camera: root.camera
        onManualSubmitted: code => root.manualSubmitted(code)
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 360)
        spacing: 14

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "camera"
            size: 40
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            objectName: "unavailableTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.title
            font: Theme.font(16, Font.Bold)
            color: "white"
        }
        Text {
            objectName: "unavailableExplanation"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 320)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: panel.explanation
            font: Theme.font(13)
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Rectangle {
            objectName: "openSettingsButton"
            visible: panel.showsSettings
            anchors.horizontalCenter: parent.horizontalCenter
            width: settingsLabel.implicitWidth + 36
            height: 44
            radius: 8
            color: Theme.accent
            Text {
                id: settingsLabel
                anchors.centerIn: parent
                text: panel.settingsText
                font: Theme.font(14, Font.DemiBold)
                color: Theme.onAccent
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.openSettings()
            }
        }
        Item {
            visible: root.manualEntry
            width: parent.width
            height: 6
        }
        Row {
            visible: root.manualEntry
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            spacing: 8

            // The field first, at the leading edge, and the confirm button after it; the code
            // typed in the field reads left to right.
            FramedTextField {
                objectName: "manualField"
                LayoutMirroring.enabled: false
                width: parent.width - 46 - parent.spacing
                height: 46
                text: panel.manual
                placeholder: panel.manualPlaceholder
                keyboard: Qt.ImhPreferNumbers
                alignment: Text.AlignHCenter
                Accessible.name: panel.manualLabel
                Accessible.description: panel.manualHint
                onTextEdited: text => panel.manual = text
            }
            Rectangle {
                objectName: "manualConfirm"
                width: 46
                height: 46
                radius: 6
                color: Theme.accent
                opacity: panel.canSubmit ? 1 : 0.4
                Accessible.name: panel.confirmLabel
                Accessible.role: Accessible.Button
                Icon {
                    anchors.centerIn: parent
                    name: "scan"
                    size: 18
                    color: Theme.onAccent
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: panel.canSubmit
                    onClicked: panel.submit()
                }
            }
        }
    }
}
