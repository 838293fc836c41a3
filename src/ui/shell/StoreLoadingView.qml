import QtQuick
import QtQuick.Controls
import Dz.Kit

// Shown while the unlocked rep's data loads: a spinner in the accent and one line, centred.
Item {
    id: view
    objectName: "storeLoadingView"

    Column {
        anchors.centerIn: parent
        spacing: 14

        BusyIndicator {
            objectName: "storeLoadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            // Three quarters of a ring in the accent, turning: the window's tint on the spinner.
            contentItem: Canvas {
                id: ring
                implicitWidth: 32
                implicitHeight: 32
                property color tint: Theme.accent
                onTintChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 3.5
                    ctx.lineCap = "round"
                    ctx.strokeStyle = tint
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 3, 0, Math.PI * 1.5)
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
        Text {
            objectName: "storeLoadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "جارٍ تحميل البيانات…"
            font: Theme.font(14, Font.DemiBold)
            color: Theme.ink3
        }
    }
}
