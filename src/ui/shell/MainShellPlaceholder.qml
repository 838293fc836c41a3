import QtQuick
import Dz.Kit

// Stands where the main shell goes until it is built: says which screen this is.
Item {
    objectName: "mainShell"
    property QtObject context

    Text {
        anchors.centerIn: parent
        text: "الواجهة الرئيسية"
        font: Theme.font(20, Font.Bold)
        color: Theme.ink2
    }
}
