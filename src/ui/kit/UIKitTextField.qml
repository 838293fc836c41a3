import QtQuick
import Dz.Kit

// The single-line text field. Controlled: `text` is the caller's; the rep's edits are reported
// by textEdited(text) and the field is rewritten only when `text` differs from what it shows,
// so the cursor and selection survive the caller echoing an edit back. Return does not end
// editing; losing focus does, and emits endEditing() once.
Item {
    id: field
    property string text
    // Input method hints (Qt.ImhDigitsOnly, Qt.ImhFormattedNumbersOnly ...): the keyboard.
    property int keyboard: Qt.ImhNone
    property string placeholder
    // Take focus once, right after the field is created.
    property bool autofocus: false
    property int alignment: Text.AlignLeft
    // Select the whole text each time editing begins.
    property bool selectAllOnFocus: false
    property font font: Theme.font(14)
    readonly property alias input: input
    // `alignment` mirrored with the layout, applied to children that do not mirror themselves:
    // a text input given its alignment keeps the first layout it made when the mirroring
    // around it changes later (an item moved under a right-to-left root).
    readonly property int drawnAlignment: !LayoutMirroring.enabled ? alignment
        : alignment === Text.AlignLeft ? Text.AlignRight
        : alignment === Text.AlignRight ? Text.AlignLeft : alignment

    signal textEdited(string text)
    signal endEditing()

    implicitWidth: 160
    implicitHeight: input.implicitHeight

    onTextChanged: {
        if (input.text !== text)
            input.text = text;
    }
    Component.onCompleted: {
        input.text = text;
        if (autofocus)
            Qt.callLater(input.forceActiveFocus);
    }

    TextInput {
        id: input
        anchors.fill: parent
        verticalAlignment: TextInput.AlignVCenter
        LayoutMirroring.enabled: false
        horizontalAlignment: field.drawnAlignment
        inputMethodHints: field.keyboard
        font: field.font
        color: Theme.ink
        selectionColor: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
        selectedTextColor: Theme.ink
        clip: true

        onTextEdited: field.textEdited(text)
        onActiveFocusChanged: {
            if (activeFocus) {
                if (field.selectAllOnFocus)
                    Qt.callLater(input.selectAll);
            } else {
                field.endEditing();
            }
        }
    }
    // The placeholder stays inside the field: where the field is narrower than its words (a
    // search beside a toolbar's buttons on a phone), it ends with an ellipsis.
    Text {
        readonly property bool mayElide: true
        anchors.fill: input
        visible: input.text === ""
        verticalAlignment: Text.AlignVCenter
        LayoutMirroring.enabled: false
        horizontalAlignment: field.drawnAlignment
        elide: Text.ElideRight
        text: field.placeholder
        font: field.font
        color: Theme.ink4
    }
}
