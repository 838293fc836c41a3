import QtQuick
import Dz.Kit
import Dz.Catalog

// A product's picture as a small rounded square, with the pack written on a dark band along its
// bottom edge when asked.
//
// QML API (hosts: cart lines, the activity feed, the van stock lists, the scanner):
//   required property QtObject context   the AppContext
//   property string productId, imagePath, category, abbr, name, pack
//   property real size                   side of the square
//   property real radius                 corner radius
//   property bool showPack               the pack band (shown whatever `pack` holds)
Item {
    id: root
    required property QtObject context
    property string productId
    property string imagePath
    property string category
    property string abbr
    property string name
    property string pack
    property real size: 44
    property real radius: 8
    property bool showPack: false

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Item {
        anchors.fill: parent

        ProductImageView {
            id: picture
            anchors.fill: parent
            context: root.context
            productId: root.productId
            imagePath: root.imagePath
            category: root.category
            abbr: root.abbr
            name: root.name
            abbrSize: 0.3 * root.size
            radius: root.radius
        }
        Rectangle {
            visible: root.showPack
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: packText.implicitHeight + 2
            color: Qt.rgba(0, 0, 0, 0.28)
            Text {
                id: packText
                anchors.centerIn: parent
                text: ViewKit.readingOrder(root.pack, root.LayoutMirroring.enabled)
                font: Theme.font(8.5, Font.DemiBold)
                color: "white"
            }
        }
    }
}
