import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A drop-down menu: a card of entries with a shadow, under its parent item (4 px below it). It
// lines up with one edge of its parent, the leading one unless `fromTrailingEdge`, and runs from
// there towards the other side; when it would cross the window's edge that way and fits the other
// way, it lines up with the other edge instead. Whatever opens it, it stays inside the window
// (8 px from its edges). Entries lay out as the parent does, right to left under a mirrored
// parent; a tap outside the menu or Escape closes it. While it is open nothing behind it takes a
// tap, a drag or the wheel (the tap that closes it included).
//
//   entries (default): Item   the menu's rows, top to bottom (PopupMenuEntry, a rule ...);
//                             each as wide as the menu's availableWidth
//   width: real               default 260
//   fromTrailingEdge: bool    lines up with the parent's trailing edge first (a button at the
//                             end of a bar, whose menu runs back across the bar); default false
//   open() / close()          (T.Popup)
T.Popup {
    id: menu
    default property alias entries: column.data

    property bool fromTrailingEdge: false

    y: parent ? parent.height + 4 : 0
    width: 260
    padding: 6
    // Qt keeps a popup with margins inside the window: the last resort when neither side fits.
    margins: 8
    onAboutToShow: placeBesideParent()

    // Where the menu stands along its parent is decided as it opens, where the parent is then
    // (a chip in a row that scrolls sideways moves with it).
    function placeBesideParent() {
        if (!parent)
            return;
        const mirrored = parent.LayoutMirroring.enabled;
        const atLeft = 0;
        const atRight = parent.width - width;
        const leading = mirrored ? atRight : atLeft;
        const trailing = mirrored ? atLeft : atRight;
        const first = fromTrailingEdge ? trailing : leading;
        const second = fromTrailingEdge ? leading : trailing;
        x = fitsInWindowAt(first) || !fitsInWindowAt(second) ? first : second;
    }
    function fitsInWindowAt(menuX) {
        const left = parent.mapToItem(null, menuX, 0).x;
        return left >= leftMargin && left + width <= parent.Window.width - rightMargin;
    }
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
    // The rows, scrolled inside the card where the window is shorter than they are (the popup's
    // margins keep the card inside the window).
    contentItem: CardScroll {
        objectName: "popupMenuRows"
        fills: false
        // A popup's items live outside its parent's tree: they mirror as the parent does.
        LayoutMirroring.enabled: menu.parent ? menu.parent.LayoutMirroring.enabled : false
        LayoutMirroring.childrenInherit: true
        Column {
            id: column
        }
    }
}
