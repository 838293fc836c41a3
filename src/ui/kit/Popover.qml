import QtQuick
import Dz.Kit

// A card that points at an item with an arrow (the sync panel under the sync pill). Lay it
// over the whole screen (anchors.fill) after the screen's other items; nothing is dimmed, but
// a tap anywhere outside the card asks to dismiss it.
//
//   open: bool              the owner's flag; the popover never writes it
//   anchorItem: Item        the item it points at (anywhere in the same window)
//   content: Component      (default) the card's content, at its implicit size (shrunk to
//                           the screen less `margin`; a content taller than the card scrolls
//                           inside it by what does not fit); created on each opening (also one
//                           that comes while the card still fades out), destroyed after
//   contentItem: Item       (read only) the content while it exists, else null
//   margin: real            the least distance from the screen's edges (default 8)
//   contentEndMargin: real  the blank the content lays out under its last row, which a card
//                           too short for the content cuts before it scrolls (default 0)
//   signal dismissRequested()  a tap outside the card or Escape: the owner sets its flag to
//                           false
//
// The card sits under the anchor, centred on it and moved sideways to stay on screen; it goes
// above the anchor when there is no room below. While it is up nothing behind it takes a tap, a
// drag or the wheel.
Item {
    id: root
    property bool open: false
    property Item anchorItem
    property real margin: 8
    property real contentEndMargin: 0
    default property Component content
    readonly property Item contentItem: loader.item
    signal dismissRequested()

    readonly property real arrowSize: 8
    property var placement: ({ x: 0, y: 0, width: 0, height: 0, arrowX: 0, below: true })

    function place() {
        if (!anchorItem || !loader.item)
            return;
        const anchorRect = anchorItem.mapToItem(root, 0, 0, anchorItem.width, anchorItem.height);
        placement = ViewKit.popoverPlacement(
            anchorRect, Qt.size(loader.item.implicitWidth, loader.item.implicitHeight),
            Qt.rect(0, 0, root.width, root.height), margin, arrowSize, 20);
    }

    enabled: open
    visible: presence.present
    opacity: presence.progress
    onWidthChanged: place()
    onHeightChanged: place()
    onAnchorItemChanged: place()

    Presence {
        id: presence
        open: root.open
        duration: 160
        freshOnReopen: true
    }

    onOpenChanged: place()
    // The anchor may move after the popover opened (its screen laid out anew).
    Connections {
        target: root.anchorItem
        function onXChanged() { root.place() }
        function onYChanged() { root.place() }
        function onWidthChanged() { root.place() }
        function onHeightChanged() { root.place() }
    }

    ModalEscape {
        up: root.open
        onCancelled: root.dismissRequested()
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.dismissRequested()
        onWheel: (wheel) => wheel.accepted = true
    }

    CardShadow {
        target: card
        offset: 10
        strength: 0.16
    }

    // The arrow: a square turned by 45 degrees, half of it hidden under the card.
    Rectangle {
        objectName: "popoverArrow"
        width: root.arrowSize * Math.SQRT2
        height: width
        rotation: 45
        x: root.placement.x + root.placement.arrowX - width / 2
        y: root.placement.below ? root.placement.y - height / 2
                                : root.placement.y + root.placement.height - height / 2
        color: Theme.surface
        border.color: Theme.lineSoft
    }

    Rectangle {
        id: card
        objectName: "popoverCard"
        x: root.placement.x
        y: root.placement.y
        width: root.placement.width
        height: root.placement.height
        radius: 12
        color: Theme.surface
        border.color: Theme.lineSoft
        clip: true

        // The content at the card's width; where the card is shorter than the content (the
        // window leaves it less room), the rep scrolls what does not fit.
        CardScroll {
            id: body
            objectName: "popoverBody"
            anchors.fill: parent
            endMargin: root.contentEndMargin
            // What the content asks for, read from the content itself (a Loader sized by its
            // host reports the size it was given).
            Item {
                implicitWidth: loader.item ? loader.item.implicitWidth : 0
                implicitHeight: loader.item ? loader.item.implicitHeight : 0
                Loader {
                    id: loader
                    anchors.fill: parent
                    active: presence.present
                    sourceComponent: root.content
                    onLoaded: root.place()
                }
            }
        }
        Connections {
            target: loader.item
            function onImplicitWidthChanged() { root.place() }
            function onImplicitHeightChanged() { root.place() }
        }
    }
}
