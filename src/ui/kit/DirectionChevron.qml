import QtQuick
import Dz.Kit

// A chevron that follows the layout direction. A disclosure chevron (at the trailing end of a
// row that opens something) points to the trailing edge; a back chevron points to the leading
// edge, where the way back lies. Right to left they are "chevronLeft" and "chevronRight"; under
// a left-to-right layout each is mirrored.
Icon {
    // True for a back chevron, false (the default) for a disclosure chevron.
    property bool back: false

    name: LayoutMirroring.enabled !== back ? "chevronLeft" : "chevronRight"
}
