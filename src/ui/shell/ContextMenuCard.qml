import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell
import Dz.Login

// The context menu's card: the rep row, the console-mode switch, the navigation entries and
// the two sign-out entries, stacked without spacing on a white card 260 points wide. In a window
// shorter than the rows the card stops at `maxHeight` and its rows scroll.
Rectangle {
    id: card
    objectName: "contextMenu"
    property MainShellModel shell
    property ShellHeaderModel model
    // The most the card may take of the window.
    property real maxHeight: Infinity

    width: 260
    height: Math.min(rows.need, maxHeight)
    radius: 12
    color: Theme.surface
    border.color: Theme.lineSoft
    clip: true

    // Taps and the wheel on the card never reach what lies below.
    CardScroll {
        id: rows
        objectName: "contextMenuRows"
        anchors.fill: parent
        fills: false

        Column {
            id: column

            Repeater {
                model: card.model.menuRows
                delegate: Item {
                    id: row
                    required property var modelData
                    readonly property color tint: modelData.selected
                        ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                        : modelData.destructive ? Theme.danger : Theme.ink2
                    width: column.width
                    height: modelData.kind === "divider" ? 1
                          : modelData.kind === "rep" ? repRow.implicitHeight + 28
                          : entry.implicitHeight

                    Rectangle {
                        visible: row.modelData.kind === "divider"
                        anchors.fill: parent
                        color: Theme.lineSoft
                    }

                    RowLayout {
                        id: repRow
                        objectName: "menuRepRow"
                        visible: row.modelData.kind === "rep"
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 11
                        readonly property list<Item> leadingToTrailing: [avatar, details]
                        AgentAvatar {
                            id: avatar
                            initial: card.model.agentInitial
                            l: card.model.agentColor.l
                            c: card.model.agentColor.c
                            h: card.model.agentColor.h
                            size: 40
                            fontSize: 15
                        }
                        ColumnLayout {
                            id: details
                            Layout.fillWidth: true
                            spacing: 1
                            Text {
                                horizontalAlignment: Text.AlignLeft
                                objectName: "menuAgentName"
                                Layout.fillWidth: true
                                text: card.model.agentName
                                elide: Text.ElideRight
                                font: Theme.font(13.5, Font.Bold)
                                color: Theme.ink
                            }
                            Text {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: card.model.agentDetail
                                elide: Text.ElideRight
                                font: Theme.font(11.5)
                                color: Theme.ink3
                            }
                        }
                    }

                    T.AbstractButton {
                        id: entry
                        objectName: "menu_" + row.modelData.key
                        visible: row.modelData.kind === "entry"
                        width: parent.width
                        implicitHeight: entryRow.implicitHeight + 24
                        Accessible.role: Accessible.Button
                        Accessible.name: row.modelData.title
                        onClicked: card.shell.chooseMenuEntry(row.modelData.key)
                        contentItem: Item {
                            RowLayout {
                                id: entryRow
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 11
                                readonly property list<Item> leadingToTrailing: [entryIcon, entryTitle, entryCheck]
                                Icon {
                                    id: entryIcon
                                    name: row.modelData.icon
                                    size: 17
                                    color: row.tint
                                }
                                Text {
                                    id: entryTitle
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                    text: row.modelData.title
                                    font: Theme.font(13.5, Font.DemiBold)
                                    color: row.tint
                                }
                                Icon {
                                    id: entryCheck
                                    objectName: "menuCheck_" + row.modelData.key
                                    visible: row.modelData.selected
                                    name: "check"
                                    size: 15
                                    color: row.tint
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
