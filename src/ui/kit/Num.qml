import QtQuick
import Dz.Kit

// A number or amount: always left to right (digits, separators, sign and a trailing currency
// keep their order inside right-to-left screens).
Item {
    id: root
    property string text
    property font font: Theme.font(14)
    property color color: Theme.ink2

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        anchors.fill: parent
        // A left-to-right mark makes the whole line a left-to-right paragraph.
        text: "\u200E" + root.text
        font: root.font
        color: root.color
        horizontalAlignment: Text.AlignLeft
        LayoutMirroring.enabled: false
    }
}
