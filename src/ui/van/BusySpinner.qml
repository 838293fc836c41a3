import QtQuick
import Dz.Kit

// A turning three-quarter ring in the colour on an accent fill, for a button that is busy.
Canvas {
    id: ring
    implicitWidth: 20
    implicitHeight: 20
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.lineWidth = 2.5;
        ctx.lineCap = "round";
        ctx.strokeStyle = Theme.onAccent;
        ctx.beginPath();
        ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5);
        ctx.stroke();
    }
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: ring.visible
    }
}
