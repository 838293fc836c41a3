import QtQuick

// The body of a card whose content may be taller than the room the window leaves it: a sheet,
// a menu, a dialog, a popover. It holds one item, as wide as itself, and scrolls only what does
// not fit: the item's implicitHeight is what it needs, and while that is more than the body's
// height the body scrolls by exactly the difference; otherwise it holds still (not interactive,
// nothing to scroll). Its own implicit size is the item's, so a card that takes
// min(implicitHeight, room) shows the whole item wherever it fits.
//
//   content: Item (default)  the one item; it is laid in the body and kept as wide as the body.
//                            Its implicitHeight must be what it lays out, margins and padding
//                            once: a blank it asks for is a blank the rep scrolls to
//   fills: bool              the item takes the body's height where that is more than it asks
//                            for (default true; a column of rows at its own height: false)
//   endMargin: real          the blank the item lays out under its last row (default 0): where
//                            the body cuts only that, it holds still and the card's edge cuts the
//                            blank; where it scrolls, the blank shows at the end
//   need: real               (read only) the item's implicitHeight
//
// The wheel over it scrolls it while it can move that way and never reaches what lies behind
// the card, at its ends and where it does not scroll at all.
Flickable {
    id: body
    default property Item content
    property bool fills: true
    property real endMargin: 0
    readonly property real need: content ? content.implicitHeight : 0

    implicitWidth: content ? content.implicitWidth : 0
    implicitHeight: need
    contentWidth: width
    contentHeight: need - endMargin > height ? need : height
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    clip: need > height

    onContentChanged: {
        if (!content)
            return;
        content.parent = body.contentItem;
        // The content first among the scrolled items (the wheel's stop stays under it by z).
        wheelStop.parent = null;
        wheelStop.parent = body.contentItem;
        content.x = 0;
        content.y = 0;
        content.width = Qt.binding(() => body.width);
        if (fills)
            content.height = Qt.binding(() => Math.max(body.height, body.need));
    }

    // Under the item: the wheel it leaves goes on to the body while the body can still move
    // that way, and stops here otherwise.
    flickableData: MouseArea {
        id: wheelStop
        z: -1
        width: body.contentWidth
        height: body.contentHeight
        onWheel: (wheel) => {
            const delta = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y;
            const movable = body.interactive
                && (delta < 0 ? !body.atYEnd : delta > 0 ? !body.atYBeginning : false);
            wheel.accepted = !movable;
        }
    }
}
