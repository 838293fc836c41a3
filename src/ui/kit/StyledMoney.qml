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
Item {
    id: root
    property string number
    property string currency: ViewKit.currency
    property alias font: numberPart.font
    property alias color: numberPart.color
    property font currencyFont: Theme.font(10.5)
    property color currencyColor: Theme.ink3

    implicitWidth: unit.implicitWidth
    implicitHeight: unit.implicitHeight
    // The number's baseline, for texts set beside the amount.
    baselineOffset: unit.y + numberPart.y + numberPart.baselineOffset

    Row {
        id: unit
        x: root.LayoutMirroring.enabled ? root.width - width : 0
        anchors.verticalCenter: parent.verticalCenter
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Num {
            id: numberPart
            objectName: "moneyNumber"
            anchors.verticalCenter: parent.verticalCenter
            text: root.number
        }
        Text {
            objectName: "moneyCurrency"
            visible: root.currency !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: ViewKit.currencyPart(root.currency)
            font: root.currencyFont
            color: root.currencyColor
        }
    }
}
