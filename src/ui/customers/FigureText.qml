import QtQuick
import Dz.Kit

// A figure followed directly by its unit (ViewKit.currencyPart of the currency, or ""), laid out
// left to right inside right-to-left screens, at the leading edge.
Item {
    id: root
    property string value
    property string unit
    property font valueFont: Theme.font(18, Font.Bold)
    property color valueColor: Theme.ink

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        LayoutMirroring.enabled: false
        anchors.right: root.LayoutMirroring.enabled ? parent.right : undefined
        anchors.left: root.LayoutMirroring.enabled ? undefined : parent.left
        Text {
            anchors.baseline: unitText.baseline
            text: "\u200E" + root.value
            font: root.valueFont
            color: root.valueColor
        }
        Text {
            id: unitText
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            text: root.unit
            font: Theme.font(11)
            color: Theme.ink3
        }
    }
}
