import QtQuick
import QtMultimedia
import Dz.Scanning

// The live camera picture with its barcode reader: each code the reader delivers comes out as
// scanned(code). The reader starts when the view is made and stops when it goes.
//
//   camera: QtObject     the camera backend (null: the device's cameras)
//   oneShot: bool        deliver only the first code, then stop (default: every code)
//   signal scanned(string code)
Item {
    id: root
    property QtObject camera: null
    property bool oneShot: false
    signal scanned(string code)

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
    BarcodeCameraReader {
        objectName: "cameraReader"
        camera: root.camera
        oneShot: root.oneShot
        videoSink: output.videoSink
        onScanned: code => root.scanned(code)
    }
}
