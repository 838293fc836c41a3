import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A drop-down menu: a card of entries with a shadow, under its parent item (4 px below it, at
// its left edge unless `x` says otherwise). Entries lay out as the parent does, right to left
// under a mirrored parent; a tap outside the menu or Escape closes it. While it is open nothing
// behind it takes a tap, a drag or the wheel (the tap that closes it included).
//
//   entries (default): Item   the menu's rows, top to bottom (PopupMenuEntry, a rule ...);
//                             each as wide as the menu's availableWidth
//   width: real               default 260
//   open() / close()          (T.Popup)
T.Popup {
    id: menu
    default property alias entries: column.data

    y: parent ? parent.height + 4 : 0
    width: 260
    padding: 6
    // A template popup has no size of its own: as high as its rows, so the card lies under them.
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    // Modal without a dimmer: the screen behind stays as it is and holds still.
    modal: true
    dim: false
    closePolicy: T.Popup.CloseOnPressOutside
    background: Item {
        // Escape closes the menu when it is the top one, as a tap outside does.
        ModalEscape {
            up: menu.opened
            onCancelled: menu.close()
        }
        CardShadow {
            target: menuCard
            offset: 8
            blur: 20
            strength: 0.16
        }
        Rectangle {
            id: menuCard
            objectName: "popupMenuCard"
            anchors.fill: parent
            radius: 10
            color: Theme.surface
            border.color: Theme.line
            border.width: 1
        }
    }
    contentItem: Column {
        id: column
        // A popup's items live outside its parent's tree: they mirror as the parent does.
        LayoutMirroring.enabled: menu.parent ? menu.parent.LayoutMirroring.enabled : false
        LayoutMirroring.childrenInherit: true
    }
}
