import QtQuick
import Dz.Kit

// Stand-in for the kit's popover until it lands (same interface): a card under `anchorItem`
// with its content made afresh on each opening. A tap outside the card asks to dismiss it.
Item {
    id: root
    property bool open: false
    property Item anchorItem
    property real margin: 8
    default property Component content
    readonly property Item contentItem: loader.item
    signal dismissRequested()

    enabled: open
    visible: open

    MouseArea {
        anchors.fill: parent
        onClicked: root.dismissRequested()
    }

    Rectangle {
        id: card
        objectName: "popoverCard"
        readonly property point anchorAt: root.anchorItem && root.open
            ? root.anchorItem.mapToItem(root, root.anchorItem.width / 2, root.anchorItem.height)
            : Qt.point(0, 0)
        width: Math.min(loader.item ? loader.item.implicitWidth : 0, root.width - 2 * root.margin)
        height: Math.min(loader.item ? loader.item.implicitHeight : 0,
                         root.height - anchorAt.y - 8 - root.margin)
        x: Math.max(root.margin, Math.min(anchorAt.x - width / 2, root.width - root.margin - width))
        y: anchorAt.y + 8
        radius: 12
        color: Theme.surface
        border.color: Theme.lineSoft
        clip: true

        MouseArea {
            anchors.fill: parent
        }
        Loader {
            id: loader
            anchors.fill: parent
            active: root.open
            sourceComponent: root.content
        }
    }
}
