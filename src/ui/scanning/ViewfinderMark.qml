import QtQuick
import Dz.Kit

// One corner of the viewfinder in a 38 x 38 box: a line from (0, 38) up to (0, 8), a quarter
// circle of radius 8 round the corner, then a line to (38, 0); 3 wide in the accent. Drawn as
// the top-left corner of a larger rounded outline, clipped to the box.
Item {
    width: 38
    height: 38
    clip: true
    readonly property bool cropsByDesign: true
    Rectangle {
        width: 76
        height: 76
        radius: 8
        color: "transparent"
        border.width: 3
        border.color: Theme.accent
    }
}
