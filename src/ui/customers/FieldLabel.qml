import QtQuick
import Dz.Kit

// The label above a field of the payment modal (12.5, semibold, ink).
Text {
    font: Theme.font(12.5, Font.DemiBold)
    color: Theme.ink
    horizontalAlignment: Text.AlignLeft
}
