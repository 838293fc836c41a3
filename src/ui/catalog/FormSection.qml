import QtQuick
import Dz.Kit

// One section of the product editor's grouped form: an optional heading over a white card
// whose rows are stacked with hairlines between them.
//
// QML API (the product editor only):
//   property string title        the heading ("" for none)
//   property color cardColor     the card's fill (default white)
//   default property rows        the rows, each as tall as it says (FormRow by convention)
Column {
    id: section
    property string title
    property color cardColor: Theme.paper
    default property alias rows: rowColumn.data

    spacing: 6

    Text {
        horizontalAlignment: Text.AlignLeft
        visible: section.title !== ""
        x: 16
        width: section.width - 32
        text: section.title
        font: Theme.font(13, Font.DemiBold)
        color: Theme.ink3
    }
    Rectangle {
        width: section.width
        height: rowColumn.implicitHeight
        radius: 10
        color: section.cardColor
        border.color: Theme.lineSoft
        border.width: 1
        clip: true
        Column {
            id: rowColumn
            width: parent.width
        }
    }
}
