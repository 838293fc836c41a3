import QtQuick
import Dz.Kit

// A figure followed directly by its unit (ViewKit.currencyPart of the currency, or ""), laid out
// left to right inside right-to-left screens, at the leading edge. One line: when the figure and
// its unit are wider than the item, the figure's size comes down until both fit (the unit keeps
// its own), so a long amount is never drawn past its tile.
Item {
    id: root
    property string value
    property string unit
    property font valueFont: Theme.font(18, Font.Bold)
    property color valueColor: Theme.ink

    // The share of its size the figure is drawn at: 1 while it fits with its unit.
    readonly property real fit: width <= 0 ? 1
        : Math.max(0, Math.min(1, (width - Math.ceil(unitMetrics.advanceWidth) - 1)
                                  / Math.max(1, Math.ceil(valueMetrics.advanceWidth))))

    implicitWidth: Math.ceil(valueMetrics.advanceWidth + unitMetrics.advanceWidth)
    implicitHeight: row.height

    TextMetrics {
        id: valueMetrics
        font: root.valueFont
        text: valueText.text
    }
    // The line keeps the height of the figure at full size: tiles side by side stay even.
    FontMetrics {
        id: valueLine
        font: root.valueFont
    }
    TextMetrics {
        id: unitMetrics
        font: unitText.font
        text: unitText.text
    }

    Row {
        id: row
        LayoutMirroring.enabled: false
        // At the leading edge, whichever direction the screen takes now.
        x: root.LayoutMirroring.enabled ? root.width - width : 0
        height: Math.max(Math.ceil(valueLine.height), unitText.implicitHeight)
        Text {
            id: valueText
            anchors.baseline: unitText.baseline
            text: "\u200E" + root.value
            font: root.fit < 1
                  ? Theme.font(Math.floor(root.valueFont.pixelSize * root.fit), root.valueFont.weight)
                  : root.valueFont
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
