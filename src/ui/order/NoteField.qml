import QtQuick
import Dz.Kit
import Dz.Order

// A note field that grows from one to three lines, on a soft rounded fill, and past three lines
// scrolls its own text so that the line holding the cursor stays in sight as the rep types,
// moves the cursor or pastes. Controlled: `text` is the owner's; the rep's edits come back
// through textEdited(text), and after each edit the field shows what the owner kept (the owner
// may cut a long note, then its text does not change while the rep types on).
// `accessibleName` is the spoken label (the placeholder by default). `scroller`, when given, is
// the host's Flickable around the field: while the field has focus it brings the field into
// view there (whole where it fits, else the cursor's line).
// A note longer than what shows says so with a thin bar at the field's trailing edge (where the
// shown lines stand in the whole, as the cart's own bar does), and its text scrolls under the
// wheel and a drag of the finger, focused or not, without moving the cursor: a tap places the
// cursor, a drag never does. The wheel goes on to the host's scroller while there is no text
// further that way, and so does the rest of a drag, so the cart still scrolls past a note read
// to its end; a finger's drag the host took part of ends as the host's own drag would, flung on
// by a flick and stopped by a slow lift.
Rectangle {
    id: root
    property string text
    property string placeholder
    property string accessibleName: placeholder
    property font font: Theme.font(13)
    property real horizontalPadding: 12
    property real verticalPadding: 9
    property Flickable scroller: null
    readonly property alias input: edit
    signal textEdited(string text)

    // One line as the text lays its lines out (the font's rounded pitch), so that three lines
    // show whole; the font's own line before the text is laid out.
    readonly property real lineHeight: edit.lineCount > 0 && edit.contentHeight > 0
        ? edit.contentHeight / edit.lineCount : Math.max(metrics.height, metrics.lineSpacing)
    // The text is taller than the lines that show.
    readonly property bool overflows: view.contentHeight > view.height + 0.5
    implicitHeight: Math.min(Math.max(edit.contentHeight, lineHeight), lineHeight * 3)
                    + verticalPadding * 2
    radius: 6
    color: Theme.sunken

    FontMetrics {
        id: metrics
        font: root.font
    }

    onTextChanged: {
        if (edit.text !== text)
            edit.text = text;
    }
    Component.onCompleted: edit.text = text

    // Scrolls `flickable` the least that shows `rect` of `item` whole in it (with a small
    // margin where the flickable has room for one), or its top when it is taller.
    function revealIn(flickable, item, rect, margin) {
        if (!flickable || flickable.height <= 0)
            return;
        const r = item.mapToItem(flickable.contentItem, rect.x, rect.y, rect.width, rect.height);
        let y = flickable.contentY;
        if (r.y + r.height + margin > y + flickable.height)
            y = r.y + r.height + margin - flickable.height;
        if (r.y - margin < y)
            y = r.y - margin;
        const top = flickable.originY;
        const bottom = top + Math.max(0, flickable.contentHeight - flickable.height);
        flickable.contentY = Math.max(top, Math.min(bottom, y));
    }

    // The cursor's line in the field's own view, then the field in the host's scroller.
    function revealCursor() {
        revealIn(view, edit, edit.cursorRectangle, 0);
        if (!edit.activeFocus || !scroller)
            return;
        if (root.height + 12 <= scroller.height)
            revealIn(scroller, root, Qt.rect(0, 0, root.width, root.height), 6);
        else
            revealIn(scroller, edit, edit.cursorRectangle, 6);
    }

    // Moves the text to `y` within its bounds; whether it moved.
    function scrollTextTo(y) {
        const bottom = Math.max(0, view.contentHeight - view.height);
        const to = Math.max(0, Math.min(bottom, y));
        if (Math.abs(to - view.contentY) < 0.5)
            return false;
        view.contentY = to;
        return true;
    }

    // A drag of `dy` (toward the end of the text: positive): the text takes what it can, the
    // host's scroller the rest.
    function dragBy(dy) {
        const bottom = Math.max(0, view.contentHeight - view.height);
        const to = Math.max(0, Math.min(bottom, view.contentY + dy));
        const rest = dy - (to - view.contentY);
        view.contentY = to;
        if (!scroller || Math.abs(rest) < 0.01)
            return;
        const top = scroller.originY;
        const end = top + Math.max(0, scroller.contentHeight - scroller.height);
        const was = scroller.contentY;
        scroller.contentY = Math.max(top, Math.min(end, scroller.contentY + rest));
        if (Math.abs(scroller.contentY - was) >= 0.01)
            stroke.handed = true;
    }

    // The end of a drag the host took part of, lifted at `velocityY` (the finger's speed down the
    // window as a Flickable reads it for its own flick; 0 when it would not flick): the host
    // flings on with the finger's speed, as from a drag of its own, once the text has nothing
    // further that way (the text takes a drag first, and has no fling of its own).
    function flingOn(velocityY) {
        if (!scroller || velocityY === 0)
            return;
        // The finger moving up (a negative speed) reads on toward the end of the text.
        const bottom = Math.max(0, view.contentHeight - view.height);
        const textAhead = velocityY < 0 ? bottom - view.contentY : view.contentY;
        if (textAhead < 0.5)
            scroller.flick(0, velocityY);
    }

    // The text, scrolled by the cursor and by the pointer over the field (below). It is no
    // Flickable of its own to the pointer: the field decides which gestures are its own, so that
    // a press never lands in the text to place the cursor before it is known to be a tap.
    Flickable {
        id: view
        objectName: "noteTextView"
        x: root.horizontalPadding
        y: root.verticalPadding
        width: root.width - root.horizontalPadding * 2
        height: root.height - root.verticalPadding * 2
        contentWidth: width
        contentHeight: edit.height
        interactive: false
        clip: true
        // A shorter text after a cut or a deletion brings its last line back into place.
        onContentHeightChanged: root.revealCursor()
        onHeightChanged: root.revealCursor()

        TextEdit {
            id: edit
            width: view.width
            height: Math.max(contentHeight, view.height)
            horizontalAlignment: TextEdit.AlignLeft
            wrapMode: TextEdit.Wrap
            font: root.font
            color: Theme.ink
            selectByMouse: true
            Accessible.name: root.accessibleName
            onCursorRectangleChanged: root.revealCursor()
            // Looked for once laid out anew: the host settles around the field taking focus.
            onActiveFocusChanged: if (activeFocus) Qt.callLater(root.revealCursor)
            onTextChanged: {
                if (text === root.text)
                    return;
                root.textEdited(text);
                if (text !== root.text) {
                    const cursor = cursorPosition;
                    text = root.text;
                    cursorPosition = Math.min(cursor, text.length);
                }
            }
        }
    }
    // The field's height or its place in the host changing under the focused field (a line
    // added above it, the window resized) keeps it in view.
    onHeightChanged: if (edit.activeFocus) Qt.callLater(root.revealCursor)
    Connections {
        target: root.scroller
        enabled: edit.activeFocus
        function onHeightChanged() { Qt.callLater(root.revealCursor) }
        function onContentHeightChanged() { Qt.callLater(root.revealCursor) }
    }

    // A drag of the pointer over the field (the mouse's or a finger's), in the window's
    // coordinates: the field itself moves under the finger once the host scrolls.
    QtObject {
        id: stroke
        property real startY: 0
        property real lastY: 0
        property bool dragging: false
        // The host took part of the drag.
        property bool handed: false
    }
    function strokeBegan(sceneY) {
        stroke.startY = sceneY;
        stroke.lastY = sceneY;
        stroke.dragging = false;
        stroke.handed = false;
    }
    // Past the platform's threshold a stroke over a note longer than what shows is a drag: the
    // text takes it, and the host's scroller what the text cannot.
    function strokeMoved(sceneY) {
        if (!stroke.dragging) {
            if (!overflows || Math.abs(sceneY - stroke.startY) < Qt.styleHints.startDragDistance)
                return;
            stroke.dragging = true;
        }
        dragBy(stroke.lastY - sceneY);
        stroke.lastY = sceneY;
    }
    // Let go where it was pressed, a stroke is a tap: the field takes the focus with the cursor
    // where it landed (and a focused field calls its keyboard back, as a tap on a text does).
    // A drag the host took part of may fling it on (`velocityY`, above).
    function strokeEnded(sceneX, sceneY, velocityY) {
        strokeMoved(sceneY);
        if (stroke.dragging && stroke.handed)
            flingOn(velocityY);
        if (!stroke.dragging && Math.abs(sceneY - stroke.startY) < Qt.styleHints.startDragDistance) {
            const at = edit.mapFromItem(null, sceneX, sceneY);
            const hadFocus = edit.activeFocus;
            edit.forceActiveFocus(Qt.MouseFocusReason);
            edit.cursorPosition = edit.positionAt(at.x, at.y);
            if (hadFocus)
                Qt.inputMethod.show();
        }
        stroke.dragging = false;
    }

    // A finger over the field, focused or not: over a note longer than what shows, the field
    // keeps the stroke from the press on (the host may not take it over) and hands the host
    // what its text cannot take; over a shorter one the host takes a drag as its own.
    FingerStrokeArea {
        objectName: "noteTouch"
        anchors.fill: parent
        z: 2
        holds: root.overflows
        maximumFlickSpeed: root.scroller ? root.scroller.maximumFlickVelocity : 0
        onPressed: (scenePosition) => root.strokeBegan(scenePosition.y)
        onMoved: (scenePosition) => root.strokeMoved(scenePosition.y)
        onReleased: (scenePosition, velocity) =>
            root.strokeEnded(scenePosition.x, scenePosition.y, velocity.y)
        onCanceled: stroke.dragging = false
    }

    // The mouse over the field. The wheel scrolls the text while it has more that way and is
    // passed on to the host otherwise. While the field has no focus, a press is held here and
    // read as a finger's is (above); once the field has the focus, presses go to the text itself
    // (the cursor, a selection), as a desktop user expects.
    MouseArea {
        id: pointer
        objectName: "notePointer"
        anchors.fill: parent
        z: 1
        cursorShape: Qt.IBeamCursor
        acceptedButtons: edit.activeFocus ? Qt.NoButton : Qt.LeftButton
        preventStealing: root.overflows

        onPressed: (mouse) => root.strokeBegan(mapToItem(null, mouse.x, mouse.y).y)
        onPositionChanged: (mouse) => root.strokeMoved(mapToItem(null, mouse.x, mouse.y).y)
        onReleased: (mouse) => {
            const at = mapToItem(null, mouse.x, mouse.y);
            // The mouse's drag ends where it is let go.
            root.strokeEnded(at.x, at.y, 0);
        }
        onCanceled: stroke.dragging = false
        onWheel: (wheel) => {
            // A notch moves two of the three lines, so every line passes through what shows;
            // a touchpad's pixels move the text as far.
            const step = Math.max(root.lineHeight, view.height - root.lineHeight);
            const dy = wheel.pixelDelta.y !== 0 ? -wheel.pixelDelta.y : -wheel.angleDelta.y / 120 * step;
            wheel.accepted = dy !== 0 && root.scrollTextTo(view.contentY + dy);
        }
    }

    // Where the lines that show stand in the whole note, at the field's trailing edge, while the
    // note is longer than they are.
    Rectangle {
        objectName: "noteScrollMark"
        readonly property real track: root.height - 8
        visible: root.overflows
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: 3
        y: 4 + Math.max(0, Math.min(track - height, view.visibleArea.yPosition * track))
        width: 3
        height: Math.min(track, Math.max(12, view.visibleArea.heightRatio * track))
        radius: 1.5
        color: Theme.ink4
        opacity: 0.7
    }

    Text {
        x: view.x
        y: view.y
        width: view.width
        height: view.height
        visible: edit.text === ""
        horizontalAlignment: Text.AlignLeft
        text: root.placeholder
        font: root.font
        color: Theme.ink4
        elide: Text.ElideRight
    }
}
