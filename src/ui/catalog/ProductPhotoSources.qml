import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The photo sources of the product editor, as a sheet: the camera, the photo library, the
// files, cancel.
// Lay it over the editor (anchors.fill).
//
// QML API (ProductEditorView only):
//   required property QtObject editor    the ProductEditorModel (its showImageSourceMenu flag)
BottomSheet {
    id: sources
    required property QtObject editor
    objectName: "productPhotoSources"
    open: sources.editor.showImageSourceMenu
    onDismissRequested: sources.editor.closePhotoSources()

    Column {
        bottomPadding: 16
        Text {
            width: parent.width
            topPadding: 18
            bottomPadding: 10
            horizontalAlignment: Text.AlignHCenter
            text: sources.editor.texts.photoTitle
            font: Theme.font(15, Font.DemiBold)
            color: Theme.ink3
        }
        Repeater {
            model: [
                { key: "camera", action: "captureFromCamera", title: sources.editor.texts.takePhoto },
                { key: "library", action: "pickFromLibrary", title: sources.editor.texts.pickFromLibrary },
                { key: "files", action: "importFromFiles", title: sources.editor.texts.pickFromFiles },
                { key: "cancel", action: "closePhotoSources", title: sources.editor.texts.cancel }
            ]
            delegate: T.AbstractButton {
                required property var modelData
                objectName: "productPhotoSource_" + modelData.key
                width: parent ? parent.width : 0
                implicitHeight: 52
                Accessible.name: modelData.title
                onClicked: sources.editor[modelData.action]()
                contentItem: Item {
                    Rectangle {
                        anchors.top: parent.top
                        width: parent.width
                        height: 1
                        color: Theme.lineSoft
                    }
                    Text {
                        objectName: "productPhotoSourceTitle_" + modelData.key
                        anchors.centerIn: parent
                        text: modelData.title
                        font: Theme.font(16, modelData.key === "cancel" ? Font.DemiBold : Font.Normal)
                        color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                    }
                }
            }
        }
    }
}
