import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A month of days to pick one from: the month's title with buttons to the months before and
// after, the weekday names (Saturday first) and six weeks of days. Days outside
// [firstDay, lastDay] are drawn faint and cannot be picked, and the month buttons stop at the
// range. Always laid out left to right, whatever the screen's direction. Days are day texts
// "YYYY-MM-DD"; the calendar itself is MonthGridModel.
//
//   selectedDay: string     the owner's day; the grid opens on its month
//   firstDay: string        the first day that may be picked ("" for no limit)
//   lastDay: string         the last day that may be picked ("" for no limit)
//   signal dayPicked(string day)  an enabled day was tapped; the owner stores it
Item {
    id: root
    property alias selectedDay: calendar.selectedDay
    property alias firstDay: calendar.firstDay
    property alias lastDay: calendar.lastDay
    readonly property alias calendar: calendar
    signal dayPicked(string day)
    readonly property bool alwaysLeftToRight: true

    readonly property real cellWidth: width / 7
    implicitWidth: 7 * 44
    implicitHeight: header.height + 6 + weekdays.height + 6 * 40

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    MonthGridModel {
        id: calendar
    }

    Item {
        id: header
        width: parent.width
        height: 36

        Text {
            objectName: "monthTitle"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: calendar.title
            font: Theme.font(15, Font.Bold)
            color: Theme.ink
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Repeater {
                model: [{ icon: "chevronLeft", name: "previousMonth" },
                        { icon: "chevronRight", name: "nextMonth" }]
                T.AbstractButton {
                    objectName: modelData.name
                    width: 34
                    height: 34
                    enabled: index === 0 ? calendar.canShowPrevious : calendar.canShowNext
                    onClicked: index === 0 ? calendar.showPrevious() : calendar.showNext()
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: modelData.icon
                            size: 18
                            color: parent.parent.enabled ? Theme.accent : Theme.ink5
                        }
                    }
                }
            }
        }
    }

    Row {
        id: weekdays
        y: header.height + 6
        height: 20
        Repeater {
            model: calendar.weekdayNames
            Text {
                width: root.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font: Theme.font(11.5, Font.DemiBold)
                color: Theme.ink4
            }
        }
    }

    Grid {
        y: weekdays.y + weekdays.height
        columns: 7
        Repeater {
            model: calendar
            T.AbstractButton {
                objectName: "day " + model.day
                width: root.cellWidth
                height: 40
                visible: model.inMonth
                enabled: model.enabled
                onClicked: root.dayPicked(model.day)
                background: Rectangle {
                    anchors.centerIn: parent
                    width: 34
                    height: 34
                    radius: 17
                    color: model.selected ? Theme.accent : "transparent"
                }
                contentItem: Text {
                    text: model.dayOfMonth
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.font(15, model.selected ? Font.Bold : Font.Normal)
                    color: model.selected ? Theme.onAccent : model.enabled ? Theme.ink : Theme.ink5
                }
            }
        }
    }
}
