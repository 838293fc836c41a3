import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A single-line text field in a white frame (corner radius 6, 1-point `line` border), 44 high,
// 14 points of inner side padding: an optional icon at the leading edge, the field, and an
// optional clear button at the trailing edge, 10 points apart. Controlled like UIKitTextField:
// `text` is the owner's and edits come back through textEdited(text).
//
//   text: string            the owner's text
//   placeholder: string
//   icon: string            an icon name shown at the leading edge ("" for none)
//   iconSize: real          default 18
//   clearable: bool         shows the clear button (icon "x", 16) while `text` is not empty;
//                           a tap on it reports textEdited("")
//   font: font              default Theme.font(14)
//   keyboard, alignment, autofocus, selectAllOnFocus: as UIKitTextField (alignment default:
//                           the leading edge)
//   field: UIKitTextField   (read only) the field inside, e.g. to give it focus
//   signal textEdited(string text)  the rep changed the text
//   signal endEditing()     the field lost focus
Rectangle {
    id: root
    property string text
    property string placeholder
    property string icon
    property real iconSize: 18
    property bool clearable: false
    property font font: Theme.font(14)
    property int keyboard: Qt.ImhNone
    property int alignment: Text.AlignLeft
    property bool autofocus: false
    property bool selectAllOnFocus: false
    readonly property alias field: input
    signal textEdited(string text)
    signal endEditing()

    implicitWidth: 240
    implicitHeight: 44
    radius: 6
    color: Theme.surface
    border.color: Theme.line
    border.width: 1

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        Icon {
            id: leadingIcon
            objectName: "fieldIcon"
            visible: root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon || "search"
            size: root.iconSize
            color: Theme.ink3
        }
        UIKitTextField {
            id: input
            objectName: "fieldInput"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - (leadingIcon.visible ? leadingIcon.width + row.spacing : 0)
                   - (clear.visible ? clear.width + row.spacing : 0)
            height: root.height - 2
            text: root.text
            placeholder: root.placeholder
            font: root.font
            keyboard: root.keyboard
            alignment: root.alignment
            autofocus: root.autofocus
            selectAllOnFocus: root.selectAllOnFocus
            onTextEdited: (text) => root.textEdited(text)
            onEndEditing: root.endEditing()
        }
        T.AbstractButton {
            id: clear
            objectName: "fieldClear"
            visible: root.clearable && root.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            onClicked: root.textEdited("")
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "x"
                    size: 16
                    color: Theme.ink3
                }
            }
        }
    }
}
