import QtQuick
import QtQuick.Controls
import Dz.Kit

// An indeterminate spinner: three quarters of a ring in the accent, turning.
BusyIndicator {
    id: spinner
    property real size: 22
    running: visible
    padding: 0
    contentItem: Canvas {
        id: ring
        implicitWidth: spinner.size
        implicitHeight: spinner.size
        property color tint: Theme.accent
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2.5
            ctx.lineCap = "round"
            ctx.strokeStyle = tint
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: ring.visible
        }
    }
}
