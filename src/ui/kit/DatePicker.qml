import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A compact date picker: a button showing the chosen day ("14 مارس 2025"); a tap opens a
// MonthGrid in a popover pointing at it, and picking a day closes it. The grid is laid out left
// to right whatever the screen's direction. Days are day texts "YYYY-MM-DD".
//
//   selectedDay: string     the owner's day
//   firstDay, lastDay: string  the range that may be picked ("" for no limit); days outside
//                           it are disabled in the grid
//   accessibleName: string  what assistive technologies announce ("تاريخ الطلب")
//   signal dayPicked(string day)  a day was picked; the owner stores it
T.AbstractButton {
    id: root
    property string selectedDay
    property string firstDay
    property string lastDay
    property string accessibleName
    signal dayPicked(string day)

    Accessible.name: accessibleName

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 34
    onClicked: popover.open = true

    // The day reads as an Arabic phrase ("14 مارس 2025"), in its own direction.
    contentItem: Item {
        Text {
            id: label
            objectName: "datePickerLabel"
            anchors.centerIn: parent
            text: calendar.dayTitle(root.selectedDay)
            font: Theme.font(14, Font.DemiBold)
            color: Theme.ink
        }
    }
    background: Rectangle {
        radius: 6
        color: Theme.sunken
    }

    // Only for dayTitle; the grid has its own.
    MonthGridModel {
        id: calendar
    }

    // Over the whole window, above everything, pointing at the button.
    Popover {
        id: popover
        objectName: "datePickerPopover"
        parent: root.Window.contentItem
        anchors.fill: parent
        z: 1000
        anchorItem: root
        onDismissRequested: open = false
        Item {
            implicitWidth: grid.implicitWidth + 16
            implicitHeight: grid.implicitHeight + 16
            MonthGrid {
                id: grid
                objectName: "datePickerGrid"
                anchors.fill: parent
                anchors.margins: 8
                selectedDay: root.selectedDay
                firstDay: root.firstDay
                lastDay: root.lastDay
                onDayPicked: (day) => {
                    popover.open = false;
                    root.dayPicked(day);
                }
            }
        }
    }
}
