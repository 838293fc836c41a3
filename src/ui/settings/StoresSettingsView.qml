import QtQuick
import Dz.Kit
import Dz.Settings

// The locations page: the synced stock locations, read-only (kind icon and label, name, status
// pill), and a note that they are managed on the server; the empty state before any sync.
Rectangle {
    id: root
    objectName: "storesSettingsView"
    required property QtObject context

    color: Theme.paper

    LocationsModel {
        id: locations
        context: root.context
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: scroller.width

            Item {
                visible: locations.empty
                width: parent.width
                height: empty.implicitHeight + 60
                EmptyStateView {
                    id: empty
                    objectName: "locationsEmpty"
                    y: 60
                    width: parent.width
                    icon: "store"
                    title: SettingsTexts.text.noLocationsTitle
                    subtitle: SettingsTexts.text.noLocationsSubtitle
                    iconColor: Theme.ink4
                }
            }

            Repeater {
                model: locations
                Item {
                    objectName: "locationRow_" + index
                    width: content.width
                    height: Math.max(nameColumn.implicitHeight, pill.implicitHeight) + 24
                    Accessible.role: Accessible.StaticText
                    Accessible.name: model.accessibleLabel
                    Icon {
                        id: kindIcon
                        objectName: "locationIcon"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: model.kindIcon
                        size: 18
                        color: Theme.ink3
                    }
                    Column {
                        id: nameColumn
                        anchors.left: kindIcon.right
                        anchors.leftMargin: 12
                        anchors.right: pill.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            objectName: "locationName"
                            // Latin names too start at the leading edge.
                            horizontalAlignment: Text.AlignLeft
                            width: parent.width
                            elide: Text.ElideRight
                            text: model.name
                            font: Theme.font(15, Font.DemiBold)
                            color: Theme.ink
                        }
                        Text {
                            objectName: "locationKind"
                            horizontalAlignment: Text.AlignLeft
                            width: parent.width
                            text: model.kindLabel
                            font: Theme.font(12)
                            color: Theme.ink3
                        }
                    }
                    Pill {
                        id: pill
                        objectName: "locationStatus"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        kind: model.pillKind
                        text: model.statusText
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.lineSoft
                    }
                }
            }

            Text {
                objectName: "locationsNote"
                visible: !locations.empty
                width: parent.width
                topPadding: 16
                bottomPadding: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: SettingsTexts.text.locationsNote
                font: Theme.font(11.5)
                color: Theme.ink3
            }
        }
    }
}
