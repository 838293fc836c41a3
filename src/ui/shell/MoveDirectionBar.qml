import QtQuick
import Dz.Kit

// Stands where the van family's move-direction bar goes in the header while stock is moved.
Item {
    objectName: "moveDirectionBar"
    property QtObject context
    property bool compact: false

    implicitHeight: 38
    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        text: "تحويل المخزون"
        font: Theme.font(13.5, Font.DemiBold)
        color: Theme.ink3
    }
}
