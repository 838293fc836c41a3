import QtQuick
import Dz.Kit
import Dz.Login

// The brand mark, `size` points square: a rounded square in the accent's gradient with a white
// disc over its centre. Its colours follow the accent hue.
Item {
    id: mark
    objectName: "dazoruMark"
    property real size: 40

    implicitWidth: size
    implicitHeight: size

    MarkPainting {
        anchors.fill: parent
        from: Theme.accentTint(0.74, 0.105, Theme.accentMoveMode)
        to: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
        mirrored: LayoutMirroring.enabled
    }
}
