import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell
import Dz.Van
import Dz.Login

// The bar across the top of the shell: the brand block (its mark opens the context menu), the
// customer chip group while selling or the move-direction bar while moving stock, and the sync
// pill that opens the sync panel.
Rectangle {
    id: header
    objectName: "shellHeader"
    property QtObject context
    property MainShellModel shell
    property ShellHeaderModel model
    // The sync pill, which the sync panel points at.
    readonly property Item syncPill: pill
    readonly property bool compact: shell.compact

    implicitHeight: 56
    color: Theme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        // Brand block.
        RowLayout {
            spacing: 9
            T.AbstractButton {
                objectName: "menuButton"
                Accessible.role: Accessible.Button
                Accessible.name: header.model.menuLabel
                Accessible.description: header.model.menuHint
                implicitWidth: 30
                implicitHeight: 30
                onClicked: header.shell.toggleContextMenu()
                contentItem: DazoruMark {
                    size: 30
                }
            }
            Wordmark {
                objectName: "wordmark"
                visible: !header.compact
                size: 17
            }
            Rectangle {
                objectName: "workspacePill"
                visible: header.shell.workspacePillShown
                implicitWidth: workspaceText.implicitWidth + 16
                implicitHeight: workspaceText.implicitHeight + 4
                radius: height / 2
                color: Theme.sunken
                border.color: Theme.lineSoft
                Text {
                    id: workspaceText
                    objectName: "workspaceName"
                    anchors.centerIn: parent
                    text: header.model.workspaceName
                    maximumLineCount: 1
                    font: Theme.font(11, Font.Medium)
                    color: Theme.ink3
                }
            }
        }

        // Middle zone: the move-direction bar while moving stock, else the customer chip group.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            MoveDirectionBar {
                visible: header.shell.moveMode
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                context: header.context
                compact: header.compact
            }

            RowLayout {
                objectName: "customerChipGroup"
                visible: !header.shell.moveMode
                anchors.fill: parent
                spacing: header.compact ? 8 : 11

                Text {
                    objectName: "noCustomerText"
                    visible: !header.model.hasShop
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                    text: header.model.noCustomerText
                    // Follows the brand block at the leading edge in either direction (an
                    // Arabic text left to its own alignment would stand at the right).
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    font: Theme.font(13.5, Font.DemiBold)
                    color: Theme.ink3
                }

                T.AbstractButton {
                    objectName: "customerChip"
                    visible: header.model.hasShop
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Accessible.role: Accessible.Button
                    Accessible.name: header.model.chipLabel
                    Accessible.description: header.model.chipHint
                    onClicked: header.shell.customerHubOpen = true
                    contentItem: Item {
                        RowLayout {
                            // The chip's content sits at its trailing edge (anchors mirror).
                            readonly property bool trailsByDesign: true
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width)
                            spacing: header.compact ? 6 : 8
                            Rectangle {
                                objectName: "debtDot"
                                width: 8
                                height: 8
                                radius: 4
                                color: header.model.hasDebt || header.model.balanceRefused
                                       ? Theme.danger : Theme.ok
                            }
                            Text {
                                objectName: "customerChipName"
                                Layout.fillWidth: true
                                text: header.model.shopName
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                font: header.compact ? Theme.font(13, Font.DemiBold)
                                                     : Theme.font(15, Font.Bold)
                                color: Theme.ink
                            }
                            DirectionChevron {
                                objectName: "customerChipChevron"
                                visible: header.compact
                                size: 12
                                color: Theme.ink4
                            }
                        }
                    }
                }

                T.AbstractButton {
                    objectName: "closeCustomer"
                    visible: header.model.hasShop
                    Accessible.role: Accessible.Button
                    Accessible.name: header.model.closeLabel
                    implicitWidth: 26
                    implicitHeight: 26
                    onClicked: header.shell.closeActiveCustomer()
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "x"
                            size: 14
                            color: Theme.ink4
                        }
                    }
                }

                T.AbstractButton {
                    objectName: "switchCustomer"
                    Accessible.role: Accessible.Button
                    Accessible.name: header.model.switchLabel
                    Accessible.description: header.model.switchHint
                    implicitWidth: switchRow.implicitWidth + 24
                    implicitHeight: 38
                    onClicked: header.shell.pickerOpen = true
                    background: Rectangle {
                        radius: 9
                        color: Theme.surface
                        border.color: Theme.line
                    }
                    contentItem: Item {
                        Row {
                            id: switchRow
                            anchors.centerIn: parent
                            spacing: 7
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: header.model.switchIcon
                                size: 17
                                color: Theme.ink2
                            }
                            Text {
                                objectName: "switchCustomerTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                text: header.model.switchTitle
                                font: Theme.font(13, Font.DemiBold)
                                color: Theme.ink2
                            }
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevronDown"
                                size: 13
                                color: Theme.ink2
                            }
                        }
                    }
                }
            }
        }

        // Sync pill.
        T.AbstractButton {
            id: pill
            objectName: "syncPill"
            Accessible.role: Accessible.Button
            Accessible.name: header.model.syncLabel
            implicitWidth: pillRow.implicitWidth + (header.compact ? 18 : 24)
            implicitHeight: 36
            onClicked: header.shell.toggleSyncPanel()
            background: Rectangle {
                objectName: "syncPillBackground"
                radius: height / 2
                color: header.model.syncProblem ? Theme.warnSoft : Theme.surface
                border.color: header.model.syncProblem ? Theme.warn : Theme.line
            }
            contentItem: Item {
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon {
                        objectName: "syncPillIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: header.model.syncIcon
                        size: 18
                        color: SyncStates.toneColor(header.model.syncCode, Theme.accentMoveMode)
                    }
                    Text {
                        objectName: "syncPillTitle"
                        visible: !header.compact
                        anchors.verticalCenter: parent.verticalCenter
                        text: header.model.syncTitle
                        font: Theme.font(12, Font.DemiBold)
                        color: Theme.ink2
                    }
                    Rectangle {
                        objectName: "syncPillBadge"
                        visible: header.model.queueBadge !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(18, badgeText.implicitWidth + 10)
                        height: 18
                        radius: 9
                        color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                        Num {
                            id: badgeText
                            objectName: "syncPillBadgeText"
                            anchors.centerIn: parent
                            text: header.model.queueBadge
                            font: Theme.font(10.5, Font.Bold)
                            color: Theme.onAccent
                        }
                    }
                }
            }
        }
    }
}
