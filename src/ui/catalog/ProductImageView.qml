import QtQuick
import Dz.Kit
import Dz.Catalog

// A product's picture, loaded through the app state's product image store, filling the frame
// its parent gives (the overflow is the parent's to clip). While there is no picture: the
// category's colour (the accent when the category is unknown) with the abbreviation in white.
//
// QML API (hosts: the product card, ProductThumb, the product editor):
//   required property QtObject context   the AppContext
//   property string productId, imagePath, category, abbr, name
//                                        the product (category = its `cat` key)
//   property real abbrSize               the abbreviation's size (card 34, thumbnail 0.3 x side)
//   property bool fullResolution         the full picture instead of the thumbnail
//   property real radius                 corner radius of the picture and the placeholder
//   property bool roundBottom            false: only the top corners are rounded
//   readonly property bool hasImage      a picture is shown
Item {
    id: root
    required property QtObject context
    property string productId
    property string imagePath
    property string category
    property string abbr
    property string name
    property real abbrSize: 34
    property bool fullResolution: false
    property real radius: 0
    property bool roundBottom: true
    readonly property bool hasImage: loader.hasImage

    Accessible.role: loader.hasImage ? Accessible.Graphic : Accessible.StaticText
    Accessible.name: root.name

    ProductImageLoader {
        id: loader
        productId: root.productId
        imagePath: root.imagePath
        category: root.category
        abbr: root.abbr
        name: root.name
        fullResolution: root.fullResolution
        context: root.context
    }

    Rectangle {
        id: placeholder
        anchors.fill: parent
        visible: !loader.hasImage
        radius: root.radius
        color: loader.hasCategoryColor ? loader.categoryColor : Theme.accent
        Rectangle {
            visible: !root.roundBottom && root.radius > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: placeholder.color
        }
        Text {
            objectName: "productImageAbbr"
            anchors.centerIn: parent
            text: root.abbr
            font: Theme.font(root.abbrSize, Font.Bold)
            color: "white"
        }
    }
    ProductPicture {
        objectName: "productPicture"
        anchors.fill: parent
        visible: loader.hasImage
        loader: loader
        radius: root.radius
        roundBottom: root.roundBottom
    }
}
