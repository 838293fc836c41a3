import QtQuick
import Dz.Kit
import Dz.Scanning

// A sheet's content that obtains one code, from the camera or typed by hand when the camera
// cannot be used: it reports captured(code) with the code trimmed, then dismissRequested().
// The close button asks to be dismissed without a code. The camera is probed again whenever
// the sheet shows and whenever the application becomes active.
//
//   camera: QtObject   the camera backend (null: the device's cameras)
//   signal captured(string code)
//   signal dismissRequested()
Rectangle {
    id: root
    property QtObject camera: null
    signal captured(string code)
    signal dismissRequested()

    color: Qt.rgba(0.04, 0.04, 0.04, 1)
    onVisibleChanged: if (visible) capture.reprobe()

    BarcodeCaptureModel {
        id: capture
        camera: root.camera
        onCaptured: code => root.captured(code)
        onDismissRequested: root.dismissRequested()
    }

    Item {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 64
        Text {
            anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 18 }
            text: capture.title
            font: Theme.font(15, Font.Bold)
            color: "white"
        }
        Rectangle {
            objectName: "captureClose"
            anchors { verticalCenter: parent.verticalCenter; right: parent.right; rightMargin: 18 }
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(1, 1, 1, 0.12)
            Icon { anchors.centerIn: parent; name: "x"; size: 22; color: "white" }
            MouseArea { anchors.fill: parent; onClicked: root.dismissRequested() }
        }
    }

    Item {
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        Loader {
            anchors.fill: parent
            active: capture.availability === 0
            sourceComponent: Item {
                BarcodeCameraView {
                    anchors.fill: parent
                    camera: root.camera
                    oneShot: true
                    onScanned: code => capture.capture(code)
                }
                Rectangle {
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 40 }
                    width: hint.implicitWidth + 28
                    height: hint.implicitHeight + 16
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.4)
                    Text {
                        id: hint
                        anchors.centerIn: parent
                        text: capture.hint
                        font: Theme.font(13)
                        color: Qt.rgba(1, 1, 1, 0.8)
                    }
                }
            }
        }
        UnavailableBackdrop {
            objectName: "unavailableBackdrop"
            anchors.fill: parent
            visible: capture.availability !== 0
            ScannerUnavailableView {
                anchors.fill: parent
                availability: capture.availability
                camera: root.camera
                onManualSubmitted: code => capture.capture(code)
            }
        }
    }
}
