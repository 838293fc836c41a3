import QtQuick
import Dz.Kit

// A figure followed directly by its unit (ViewKit.currencyPart of the currency, or ""), laid out
// left to right inside right-to-left screens, at the leading edge. One line while it fits: when
// the figure and its unit are wider than the item, the figure's size comes down until both fit
// (the unit keeps its own). The figure is never drawn smaller than its unit: where it would have
// to be, the unit goes on a line of its own under the figure, which then comes down only as far
// as its own line needs. Either way a long amount is never drawn past its tile.
//
//   stackedUnit: string        the unit as drawn alone under the figure (the currency as written)
//   stacked: bool (read only)  the unit stands under the figure
//   drawnSize: int (read only) the figure's pixel size as drawn
Item {
    id: root
    property string value
    property string unit
    property string stackedUnit: unit
    property font valueFont: Theme.font(18, Font.Bold)
    property color valueColor: Theme.ink

    // The figure's and the unit's own widths, the figure at its full size.
    readonly property real valueWidth: Math.max(1, Math.ceil(valueMetrics.advanceWidth))
    readonly property real unitWidth: Math.ceil(unitMetrics.advanceWidth)
    // The share of its size the figure would be drawn at beside its unit: 1 while both fit.
    readonly property real besideFit: width <= 0 ? 1
        : Math.max(0, Math.min(1, (width - unitWidth - 1) / valueWidth))
    readonly property bool stacked: unit !== ""
        && Math.floor(valueFont.pixelSize * besideFit) < unitText.font.pixelSize
    // The share of its size the figure is drawn at: on its own line once stacked.
    readonly property real fit: !stacked ? besideFit
        : width <= 0 ? 1 : Math.max(0, Math.min(1, (width - 1) / valueWidth))
    readonly property int drawnSize: fit < 1
        ? Math.max(unitText.font.pixelSize, Math.floor(valueFont.pixelSize * fit))
        : valueFont.pixelSize
    // The figure's line keeps the height of the figure at full size: tiles side by side stay
    // even while none is stacked.
    readonly property real lineHeight: Math.max(Math.ceil(valueLine.height), unitText.implicitHeight)

    implicitWidth: Math.ceil(valueMetrics.advanceWidth + unitMetrics.advanceWidth)
    implicitHeight: figure.height

    TextMetrics {
        id: valueMetrics
        font: root.valueFont
        text: valueText.text
    }
    FontMetrics {
        id: valueLine
        font: root.valueFont
    }
    // The unit as drawn beside the figure, whether it stands there or not.
    TextMetrics {
        id: unitMetrics
        font: unitText.font
        text: root.unit
    }

    Item {
        id: figure
        LayoutMirroring.enabled: false
        width: root.stacked ? Math.max(valueText.implicitWidth, unitText.implicitWidth)
                            : valueText.implicitWidth + unitText.implicitWidth
        height: root.stacked ? root.lineHeight + unitText.implicitHeight : root.lineHeight
        // At the leading edge, whichever direction the screen takes now.
        x: root.LayoutMirroring.enabled ? root.width - width : 0

        Text {
            id: valueText
            objectName: "figureValue"
            // Beside the unit on its baseline; stacked, at the leading edge of its own line.
            x: !root.stacked ? 0 : root.LayoutMirroring.enabled ? figure.width - implicitWidth : 0
            y: root.stacked ? root.lineHeight - 4 - unitText.implicitHeight + unitText.baselineOffset
                              - baselineOffset
                            : unitText.y + unitText.baselineOffset - baselineOffset
            text: "\u200E" + root.value
            font: root.drawnSize !== root.valueFont.pixelSize
                  ? Theme.font(root.drawnSize, root.valueFont.weight) : root.valueFont
            color: root.valueColor
        }
        Text {
            id: unitText
            objectName: "figureUnit"
            x: !root.stacked ? valueText.implicitWidth
               : root.LayoutMirroring.enabled ? figure.width - implicitWidth : 0
            y: root.stacked ? root.lineHeight : root.lineHeight - 4 - implicitHeight
            text: root.stacked ? root.stackedUnit : root.unit
            font: Theme.font(11)
            color: Theme.ink3
        }
    }
}
