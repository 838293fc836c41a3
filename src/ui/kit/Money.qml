import QtQuick
import Dz.Kit

// An amount in the tenant's currency, e.g. "1,234.5 ₪", drawn as a Num (font, color and
// alignment as there).
//
//   value: real             the amount
Num {
    property real value
    text: ViewKit.moneyText(value, ViewKit.currencyDecimals, ViewKit.currency)
}
