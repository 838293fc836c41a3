import QtQuick
import QtQuick.Templates as T
import QtMultimedia
import Dz.Kit
import Dz.Scanning

// A full-screen picture taker: the live camera with a shutter and a close button. The shutter
// reports captured(picture) with the latest frame, the close button captured with no picture;
// a device whose camera cannot be used reports libraryRequested() instead, for the photo
// library. It never closes itself: its presenter does.
//
//   camera: QtObject   the camera backend (null: the device's cameras)
//   signal captured(var picture)   a QImage; null when the rep cancelled
//   signal libraryRequested()
//   function cancel()              what the close button does (Escape on its presenter's cover)
Rectangle {
    id: root
    objectName: "imageCaptureView"
    property QtObject camera: null
    signal captured(var picture)
    signal libraryRequested()

    function cancel() { taker.cancel(); }

    color: "black"

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
    PhotoCameraModel {
        id: taker
        camera: root.camera
        videoSink: output.videoSink
        onCaptured: picture => root.captured(picture)
        onLibraryRequested: root.libraryRequested()
    }

    T.AbstractButton {
        objectName: "cameraClose"
        anchors { top: parent.top; right: parent.right; topMargin: 18; rightMargin: 18 }
        implicitWidth: 44
        implicitHeight: 44
        Accessible.name: taker.cancelLabel
        onClicked: root.cancel()
        background: Rectangle { radius: 22; color: Qt.rgba(1, 1, 1, 0.12) }
        contentItem: Item {
            Icon { anchors.centerIn: parent; name: "x"; size: 22; color: "white" }
        }
    }

    // A tap of the shutter that took nothing says so above it.
    Rectangle {
        objectName: "cameraFailure"
        visible: taker.failure !== ""
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 124 }
        width: Math.min(failureText.implicitWidth + 32, parent.width - 48)
        height: failureText.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.6)
        Text {
            id: failureText
            objectName: "cameraFailureText"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: taker.failure
            font: Theme.font(13.5, Font.DemiBold)
            color: "white"
        }
    }

    T.AbstractButton {
        objectName: "cameraShutter"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 36 }
        implicitWidth: 72
        implicitHeight: 72
        enabled: taker.hasFrame
        opacity: enabled ? 1 : 0.5
        Accessible.name: taker.shutterLabel
        onClicked: taker.take()
        background: Rectangle {
            radius: 36
            color: "transparent"
            border.width: 4
            border.color: "white"
            Rectangle {
                anchors.centerIn: parent
                width: 58
                height: 58
                radius: 29
                color: "white"
            }
        }
    }
}
