import QtQuick
import Dz.Kit

// A customer's mark: a rounded square in the shop's colour with the store icon.
// `shop` carries the colour as OKLCH `l`, `c`, `h`.
Rectangle {
    property var shop: ({ l: 0.6, c: 0.1, h: 50 })
    property real size: 36
    radius: 9

    implicitWidth: size
    implicitHeight: size
    color: Theme.oklch(shop.l, shop.c, shop.h)

    Icon {
        anchors.centerIn: parent
        name: "store"
        size: parent.size * 0.5
        weight: Font.DemiBold
        color: Theme.onAccent
    }
}
