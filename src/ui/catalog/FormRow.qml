import QtQuick
import Dz.Kit

// A row of the product editor's form card: `rowHeight` high (48 by default), 16 points of side
// padding, a hairline under it unless it is the last row.
//
// QML API (FormSection's rows):
//   property bool divider        draw the hairline (default true)
//   property real rowHeight      the row's height
//   default property content     the row's items, laid out by the row's owner
Item {
    id: row
    property bool divider: true
    property real rowHeight: 48
    default property alias content: inner.data

    width: parent ? parent.width : 0
    implicitHeight: rowHeight

    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
    }
    Rectangle {
        visible: row.divider
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        height: 1
        color: Theme.lineSoft
    }
}
