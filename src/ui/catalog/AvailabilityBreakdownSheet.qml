import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The stock of one product at every location, one row per location in the given order, as the
// kit's bottom sheet over the whole window; read-only, with one close button. Private to the
// product card, which hands it its rows (the availability map's figures, 0 when a location has
// none). The card sits in a grid cell, so the sheet lays itself over the window's overlay, not
// over the card.
//
// QML API (ProductCard only):
//   property string title        the product's name
//   property var rows            [{locationId, name, qtyText, muted}]
//   property string closeText    "إغلاق"
//   property bool rightToLeft    lay out right to left
//   open: bool                   (BottomSheet) the card's flag
//   signal closeRequested()      the close button or a tap on the dimmed screen
//   signal gone()                the sheet has gone down after its flag turned false
BottomSheet {
    id: sheet
    property string title
    property var rows: []
    property string closeText
    property bool rightToLeft: true
    signal closeRequested()
    signal gone()

    readonly property real headerHeight: 52
    readonly property real rowHeight: 48

    parent: T.Overlay.overlay
    anchors.fill: parent
    maxWidth: 560
    topGap: 0
    // Every row and a little room under them, at most six tenths of the window. Where that
    // bound cuts the list, the little room goes first; where even the rows alone are more, the
    // list shows whole rows and half of the next, and scrolls the rest: the cut row says that
    // more follows, and the list never scrolls only the end of a row whose text shows.
    readonly property real listRoom: height * 0.6 - headerHeight
    sheetHeight: headerHeight + (rows.length * rowHeight + 24 <= listRoom
        ? rows.length * rowHeight + 24
        : rows.length * rowHeight <= listRoom
        ? rows.length * rowHeight
        : Math.max(0, Math.floor((listRoom - rowHeight / 2) / rowHeight)) * rowHeight + rowHeight / 2)
    onDismissRequested: closeRequested()
    onVisibleChanged: if (!visible && !open) gone()

    Item {
        objectName: "availabilitySheet"
        LayoutMirroring.enabled: sheet.rightToLeft
        LayoutMirroring.childrenInherit: true

        Item {
            id: header
            width: parent.width
            height: sheet.headerHeight
            T.AbstractButton {
                objectName: "availabilityClose"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 36
                implicitWidth: closeLabel.implicitWidth + 8
                onClicked: sheet.closeRequested()
                contentItem: Text {
                    id: closeLabel
                    horizontalAlignment: Text.AlignHCenter
                    text: sheet.closeText
                    font: Theme.font(15)
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                objectName: "availabilityTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * (closeLabel.implicitWidth + 40))
                elide: Text.ElideRight
                text: sheet.title
                font: Theme.font(15, Font.DemiBold)
                color: Theme.ink
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.lineSoft
            }
        }
        ListView {
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            // Rows that all show hold still.
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: sheet.rows
            delegate: Item {
                required property var modelData
                required property int index
                width: ListView.view.width
                height: sheet.rowHeight
                Text {
                    objectName: "availabilityName_" + modelData.locationId
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.ink
                }
                Num {
                    objectName: "availabilityQty_" + modelData.locationId
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.qtyText
                    font: Theme.font(14, Font.Bold)
                    color: modelData.muted ? Theme.ink3 : Theme.ink
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: parent.right
                    height: 1
                    color: Theme.lineSoft
                }
            }
        }
    }
}
