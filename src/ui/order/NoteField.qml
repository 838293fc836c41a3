import QtQuick
import Dz.Kit

// A note field that grows from one to three lines, on a soft rounded fill. Controlled: `text`
// is the owner's; the rep's edits come back through textEdited(text), and after each edit the
// field shows what the owner kept (the owner may cut a long note, then its text does not
// change while the rep types on). `accessibleName` is the spoken label (the placeholder by
// default).
Rectangle {
    id: root
    property string text
    property string placeholder
    property string accessibleName: placeholder
    property font font: Theme.font(13)
    property real horizontalPadding: 12
    property real verticalPadding: 9
    readonly property alias input: edit
    signal textEdited(string text)

    readonly property real lineHeight: metrics.height
    implicitHeight: Math.min(Math.max(edit.contentHeight, lineHeight), lineHeight * 3)
                    + verticalPadding * 2
    radius: 6
    color: Theme.sunken
    clip: true

    FontMetrics {
        id: metrics
        font: root.font
    }

    onTextChanged: {
        if (edit.text !== text)
            edit.text = text;
    }
    Component.onCompleted: edit.text = text

    TextEdit {
        id: edit
        x: root.horizontalPadding
        y: root.verticalPadding
        width: root.width - root.horizontalPadding * 2
        height: root.height - root.verticalPadding * 2
        horizontalAlignment: TextEdit.AlignLeft
        wrapMode: TextEdit.Wrap
        font: root.font
        color: Theme.ink
        selectByMouse: true
        Accessible.name: root.accessibleName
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
    Text {
        anchors.fill: edit
        visible: edit.text === ""
        horizontalAlignment: Text.AlignLeft
        text: root.placeholder
        font: root.font
        color: Theme.ink4
        elide: Text.ElideRight
    }
}
