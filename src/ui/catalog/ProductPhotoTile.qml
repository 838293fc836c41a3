import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Catalog

// The product editor's photo tile: the picture the product will have (picked, else pending,
// else stored, else a camera placeholder) in a square with rounded corners and the change/add
// badge at its bottom-trailing corner. A tap opens the photo sources.
//
// QML API (ProductEditorView only):
//   required property QtObject context   the AppContext
//   required property QtObject editor    the ProductEditorModel
//   property real side                   the square's side
T.AbstractButton {
    id: tile
    required property QtObject context
    required property QtObject editor
    property real side: 300

    objectName: "productPhotoTile"
    width: side
    height: side
    implicitWidth: side
    implicitHeight: side
    Accessible.role: Accessible.Button
    Accessible.name: tile.editor.photoLabel
    onClicked: tile.editor.openPhotoSources()

    contentItem: Item {
        Rectangle {
            objectName: "productPhotoPlaceholder"
            anchors.fill: parent
            visible: tile.editor.tileContent === "placeholder"
            radius: 14
            color: Theme.surface3
            Icon {
                anchors.centerIn: parent
                name: "camera"
                size: 34
                color: Theme.ink3
            }
        }
        PhotoTilePicture {
            objectName: "productPhotoPicture"
            anchors.fill: parent
            visible: tile.editor.tileContent === "picked" || tile.editor.tileContent === "pending"
            radius: 14
            image: tile.editor.tileImage
        }
        Loader {
            anchors.fill: parent
            active: tile.editor.tileContent === "stored"
            sourceComponent: ProductImageView {
                context: tile.context
                productId: tile.editor.productId
                imagePath: tile.editor.imagePath
                category: tile.editor.categoryKey
                abbr: tile.editor.abbr
                name: tile.editor.name
                abbrSize: 40
                fullResolution: true
                radius: 14
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.color: Theme.line
            border.width: 1
        }
        Rectangle {
            objectName: "productPhotoBadge"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            width: badgeRow.implicitWidth + 24
            height: badgeRow.implicitHeight + 14
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.55)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "camera"
                    size: 14
                    color: "white"
                }
                Text {
                    objectName: "productPhotoBadgeText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.editor.badgeText
                    font: Theme.font(12.5, Font.DemiBold)
                    color: "white"
                }
            }
        }
    }
}
