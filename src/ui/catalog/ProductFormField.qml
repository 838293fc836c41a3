import QtQuick
import Dz.Kit

// A text row of the product editor's form: the field fills the row, its label as placeholder.
//
// QML API (ProductEditorView only):
//   property string text, placeholder; property int keyboard; property bool divider
//   readonly property Item input         the text input inside (focus, tests)
//   signal textEdited(string text)
FormRow {
    id: row
    property string text
    property string placeholder
    property int keyboard: Qt.ImhNone
    readonly property alias input: field.input
    signal textEdited(string text)

    UIKitTextField {
        id: field
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 44
        text: row.text
        placeholder: row.placeholder
        keyboard: row.keyboard
        font: Theme.font(15)
        Accessible.name: row.placeholder
        onTextEdited: (text) => row.textEdited(text)
    }
}
