import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The stock of one product at every location, one row per location in the given order, as a
// sheet rising from the bottom edge; read-only, with one close button. Private to the product
// card, which hands it its rows (the availability map's figures, 0 when a location has none).
//
// QML API (ProductCard only):
//   property string title        the product's name
//   property var rows            [{locationId, name, qtyText, muted}]
//   property string closeText    "إغلاق"
//   property bool rightToLeft    lay out right to left
//   open() / close()             (T.Popup)
T.Popup {
    id: sheet
    property string title
    property var rows: []
    property string closeText
    property bool rightToLeft: true

    parent: T.Overlay.overlay
    modal: true
    dim: true
    width: parent ? Math.min(parent.width, 560) : 360
    height: parent ? Math.min(parent.height * 0.6, header.height + list.contentHeight + 24) : 300
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }
    background: Rectangle {
        color: Theme.surface
        radius: 14
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 14
            color: Theme.surface
        }
    }
    contentItem: Item {
        objectName: "availabilitySheet"
        LayoutMirroring.enabled: sheet.rightToLeft
        LayoutMirroring.childrenInherit: true

        Item {
            id: header
            width: parent.width
            height: 52
            T.AbstractButton {
                objectName: "availabilityClose"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 36
                implicitWidth: closeLabel.implicitWidth + 8
                onClicked: sheet.close()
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
            id: list
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: sheet.rows
            delegate: Item {
                required property var modelData
                required property int index
                width: ListView.view.width
                height: 48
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
