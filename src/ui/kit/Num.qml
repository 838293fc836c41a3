import QtQuick
import Dz.Kit

// A number or amount, always laid out left to right: digits, separators, sign and a trailing
// currency keep their order inside right-to-left screens. Digits are tabular.
//
//   text: string
//   font: font              default Theme.font(14)
//   color: color            default Theme.ink2
//   alignment: int          where the text sits when the item is wider than it: by default
//                           at the leading edge (the right in a right-to-left screen);
//                           Text.AlignLeft, Text.AlignRight or Text.AlignHCenter are taken as
//                           they are, never mirrored, so a column of amounts given
//                           Text.AlignRight lines up its last digits in either direction
Item {
    id: root
    property string text
    property font font: Theme.font(14)
    property color color: Theme.ink2
    property int alignment: LayoutMirroring.enabled ? Text.AlignRight : Text.AlignLeft

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    baselineOffset: label.y + label.baselineOffset

    Text {
        id: label
        objectName: "numLabel"
        anchors.fill: parent
        // A left-to-right mark makes the whole line a left-to-right paragraph.
        text: "\u200E" + root.text
        font: root.font
        color: root.color
        horizontalAlignment: root.alignment
        LayoutMirroring.enabled: false
    }
}
