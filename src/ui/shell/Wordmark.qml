import QtQuick
import Dz.Kit

// Stand-in for the login family's brand word until it lands, at `size` points.
Text {
    property real size: 17
    text: "Dazoru"
    font: Theme.font(size, Font.Bold)
    color: Theme.ink
}
