import QtQuick
import Dz.Kit

// The label above a field of the payment modal (12.5, semibold, ink), in a Column, at its
// leading edge.
Text {
    anchors.left: parent ? parent.left : undefined  // the leading edge (anchors mirror)
    font: Theme.font(12.5, Font.DemiBold)
    color: Theme.ink
    horizontalAlignment: Text.AlignLeft
}
