import QtQuick
import QtQuick.Controls
import Dz.Kit

// Shown while a device wipe runs, above everything: a dimmed layer over the whole screen that
// takes every touch, with a white spinner in the middle. A modal element for assistive
// technologies: a dialog that keeps them inside it.
Rectangle {
    id: overlay
    objectName: "wipeOverlay"
    property string label

    color: Qt.rgba(0, 0, 0, 0.25)
    Accessible.role: Accessible.Dialog
    Accessible.name: label

    // Nothing behind the overlay reacts while it is shown.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: overlay.visible
        Accessible.name: overlay.label
        contentItem: Canvas {
            id: ring
            implicitWidth: 32
            implicitHeight: 32
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 3.5
                ctx.lineCap = "round"
                ctx.strokeStyle = "white"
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
}
