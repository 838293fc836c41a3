import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// The frame of a stock-source sheet: a bar with the title in the middle and "إغلاق" at the
// leading edge, over a list of rows.
//
//   title: string
//   model, delegate       the list's
//   signal closeRequested()
Item {
    id: root
    property string title
    property alias model: list.model
    property alias delegate: list.delegate
    readonly property alias list: list
    signal closeRequested()

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        color: Theme.surface
        Text {
            objectName: "sheetTitle"
            anchors.centerIn: parent
            text: root.title
            font: Theme.font(15, Font.Bold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "sheetClose"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            implicitWidth: closeLabel.implicitWidth + 8
            implicitHeight: 36
            onClicked: root.closeRequested()
            contentItem: Text {
                id: closeLabel
                horizontalAlignment: Text.AlignHCenter
                text: OrderTexts.close
                verticalAlignment: Text.AlignVCenter
                font: Theme.font(14, Font.DemiBold)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.lineSoft
        }
    }
    ListView {
        id: list
        objectName: "sheetRows"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Rows that all show hold still.
        boundsBehavior: Flickable.StopAtBounds
        clip: true
    }
}
