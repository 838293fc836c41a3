import QtQuick
import Dz.Kit

// An amount whose number and currency are drawn in two styles (the number bold, the currency
// small and muted): one left-to-right unit in either layout direction, the number, one space,
// then the currency exactly as the tenant wrote it (ViewKit.currencyPart keeps a currency in
// Arabic letters whole: "ر.ع.", never ".ر.ع"). The two parts share a vertical centre; the unit
// stands at the item's leading edge when the item is wider than it.
//
//   number: string          the number as shown (formatNumber, a sign included)
//   currency: string        default the tenant's (ViewKit.currency); "" shows the number alone
//   font, color             the number's, as Num's
//   currencyFont, currencyColor   the currency's; default Theme.font(10.5) in Theme.ink3
//   stacked: bool           the currency on a line of its own under the number (for a place
//                           narrower than besideWidth); both lines at the unit's left edge
//   besideWidth: real       (read only) the unit's width with the currency beside the number,
//                           whether stacked or not, for a host deciding to stack it
//   numberWidth, currencyWidth: real   (read only) each part's own width; stacked, the unit is
//                           as wide as the larger
Item {
    id: root
    property string number
    property string currency: ViewKit.currency
    property alias font: numberPart.font
    property alias color: numberPart.color
    property font currencyFont: Theme.font(10.5)
    property color currencyColor: Theme.ink3
    property bool stacked: false
    readonly property real besideWidth: Math.ceil(numberMetrics.advanceWidth
                                                  + (root.currency !== "" ? besideMetrics.advanceWidth : 0))
    // The number's and the currency's own widths: the unit's width once stacked is the larger.
    readonly property real numberWidth: Math.ceil(numberMetrics.advanceWidth)
    readonly property real currencyWidth: root.currency !== ""
                                          ? Math.ceil(currencyMetrics.advanceWidth) : 0

    implicitWidth: unit.implicitWidth
    implicitHeight: unit.implicitHeight
    // The number's baseline, for texts set beside the amount.
    baselineOffset: unit.y + numberPart.y + numberPart.baselineOffset

    TextMetrics {
        id: numberMetrics
        font: numberPart.font
        text: root.number
    }
    TextMetrics {
        id: currencyMetrics
        font: root.currencyFont
        text: root.currency
    }
    TextMetrics {
        id: besideMetrics
        font: root.currencyFont
        text: ViewKit.currencyPart(root.currency)
    }

    Grid {
        id: unit
        x: root.LayoutMirroring.enabled ? root.width - width : 0
        anchors.verticalCenter: parent.verticalCenter
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        columns: root.stacked ? 1 : 2
        verticalItemAlignment: Grid.AlignVCenter

        Num {
            id: numberPart
            objectName: "moneyNumber"
            text: root.number
        }
        Text {
            objectName: "moneyCurrency"
            visible: root.currency !== ""
            text: root.stacked ? root.currency : ViewKit.currencyPart(root.currency)
            font: root.currencyFont
            color: root.currencyColor
        }
    }
}
