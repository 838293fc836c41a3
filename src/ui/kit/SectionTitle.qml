import QtQuick
import Dz.Kit

// A section heading: small, bold, tracked and in upper case where letters have case.
Item {
    id: root
    property string text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        horizontalAlignment: Text.AlignLeft
        anchors.fill: parent
        text: ViewKit.sectionTitleText(root.text)
        font: Theme.font(13, Font.Bold, 0.5)
        color: Theme.ink3
    }
}
