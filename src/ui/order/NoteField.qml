import QtQuick
import Dz.Kit

// A note field that grows from one to three lines, on a soft rounded fill, and past three lines
// scrolls its own text so that the line holding the cursor stays in sight as the rep types,
// moves the cursor or pastes. Controlled: `text` is the owner's; the rep's edits come back
// through textEdited(text), and after each edit the field shows what the owner kept (the owner
// may cut a long note, then its text does not change while the rep types on).
// `accessibleName` is the spoken label (the placeholder by default). `scroller`, when given, is
// the host's Flickable around the field: while the field has focus it brings the field into
// view there (whole where it fits, else the cursor's line).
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

    readonly property real lineHeight: Math.max(metrics.height, metrics.lineSpacing)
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

    // The text, scrolled by the cursor alone: a wheel or a drag over the field moves the host's
    // scroller, so the cart keeps one way to scroll.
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
