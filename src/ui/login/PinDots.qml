import QtQuick
import Dz.Kit

// The four dots of a PIN, from the leading edge: the first `filled` in the accent, the rest
// empty; outlines red while `error`; filled dots grown by `filledScale`.
Row {
    id: dots
    property int filled: 0
    property bool error: false
    property real dotSize: 15
    property real filledScale: 1.05

    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            readonly property bool isFilled: index < dots.filled
            readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
            width: dots.dotSize
            height: dots.dotSize
            radius: dots.dotSize / 2
            scale: isFilled ? dots.filledScale : 1
            color: isFilled ? accent : "transparent"
            border.width: 1.5
            border.color: dots.error ? Theme.oklch(0.55, 0.15, 30)
                        : isFilled ? accent : Theme.oklch(0.78, 0.012, 80)
        }
    }
}
