import QtQuick
import Dz.Kit
import Dz.Login

// The tile the brand mark sits on: `tile` points square, a soft accent glow rising from its
// bottom edge out to `glowRadius`, a thin accent outline, and the mark of `markSize` centred.
Item {
    id: markTile
    property real tile: 58
    property real glowRadius: 70
    property real markSize: 40

    implicitWidth: tile
    implicitHeight: tile

    GlowTilePainting {
        anchors.fill: parent
        radius: 9
        glowRadius: markTile.glowRadius
        glow: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
        stroke: Theme.accentTint(0.89, 0.06, Theme.accentMoveMode)
    }
    DazoruMark {
        anchors.centerIn: parent
        size: markTile.markSize
    }
}
