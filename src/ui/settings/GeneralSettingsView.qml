import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Settings
import Dz.Admin

// The general settings page: the platform card, the store name, the receipt logo and, in local
// mode, the region and currency presets. Synced mode (the platform manages the store settings)
// shows the name, switches and logo read-only and leaves the presets out.
Rectangle {
    id: root
    objectName: "generalSettingsView"
    required property QtObject context

    color: Theme.paper
    readonly property bool mirrored: LayoutMirroring.enabled

    GeneralSettingsModel {
        id: general
        context: root.context
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 22

            // The platform section.
            Column {
                width: parent.width
                spacing: 8
                T.AbstractButton {
                    id: card
                    objectName: "platformCard"
                    width: parent.width
                    implicitHeight: cardRow.implicitHeight + 24
                    Accessible.name: SettingsTexts.text.platformCardLabel
                    onClicked: general.showWebSettings = true
                    background: Rectangle {
                        radius: 8
                        color: Theme.surface
                        border.color: Theme.line
                    }
                    contentItem: Item {
                        Row {
                            id: cardRow
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.margins: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 44
                                height: 44
                                radius: 8
                                color: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                                Icon {
                                    anchors.centerIn: parent
                                    name: "cog"
                                    size: 20
                                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                                }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: cardRow.width - 44 - 18 - 24
                                spacing: 2
                                Text {
                                    horizontalAlignment: Text.AlignLeft
                                    width: parent.width
                                    text: SettingsTexts.text.platformCardTitle
                                    font: Theme.font(14, Font.Bold)
                                    color: Theme.ink
                                }
                                Text {
                                    horizontalAlignment: Text.AlignLeft
                                    width: parent.width
                                    text: SettingsTexts.text.platformCardDescription
                                    wrapMode: Text.Wrap
                                    font: Theme.font(11.5)
                                    color: Theme.ink3
                                }
                            }
                            DirectionChevron {
                                objectName: "platformCardChevron"
                                anchors.verticalCenter: parent.verticalCenter
                                size: 18
                                color: Theme.ink3
                            }
                        }
                    }
                }
                Column {
                    visible: general.synced && (general.companyName !== "" || general.summaryLine !== "")
                    width: parent.width
                    topPadding: 2
                    spacing: 3
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        objectName: "syncedCompanyName"
                        width: parent.width
                        wrapMode: Text.Wrap
                        visible: general.companyName !== ""
                        text: general.companyName
                        font: Theme.font(12.5, Font.DemiBold)
                        color: Theme.ink2
                    }
                    Num {
                        objectName: "syncedSummary"
                        width: parent.width
                        visible: general.summaryLine !== ""
                        text: general.summaryLine
                        font: Theme.font(11)
                        color: Theme.ink3
                    }
                }
            }

            // The store name section.
            Column {
                width: parent.width
                spacing: 8
                Text {
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: SettingsTexts.text.storeNameTitle
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                Rectangle {
                    objectName: "storeNameBox"
                    visible: general.synced
                    width: parent.width
                    height: 48
                    radius: 6
                    color: Theme.sunken
                    border.color: Theme.line
                    Accessible.role: Accessible.StaticText
                    Accessible.name: SettingsTexts.text.storeNameTitle
                    Accessible.description: general.workspaceName
                    Text {
                        horizontalAlignment: Text.AlignLeft
                        objectName: "storeNameBoxText"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: general.workspaceNameText
                        elide: Text.ElideRight
                        font: Theme.font(15, Font.DemiBold)
                        color: Theme.ink
                    }
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    visible: general.synced
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: SettingsTexts.text.storeNameSyncedNote
                    font: Theme.font(11.5)
                    color: Theme.ink3
                }
                Rectangle {
                    visible: !general.synced
                    width: parent.width
                    height: 48
                    radius: 6
                    color: Theme.surface
                    border.color: Theme.line
                    UIKitTextField {
                        id: nameField
                        objectName: "storeNameField"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: general.name
                        placeholder: SettingsTexts.text.storeNameTitle
                        font: Theme.font(15, Font.DemiBold)
                        Accessible.name: SettingsTexts.text.storeNameTitle
                        Accessible.description: SettingsTexts.text.storeNameHint
                        onTextEdited: text => general.name = text
                    }
                }
                ReceiptSwitchRow {
                    objectName: "showReceiptName"
                    width: parent.width
                    label: SettingsTexts.text.showReceiptNameLabel
                    checked: general.showReceiptName
                    editable: !general.synced
                    stateText: general.showReceiptNameState
                    onToggled: on => general.showReceiptName = on
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: SettingsTexts.text.hideNameNote
                    font: Theme.font(11.5)
                    color: Theme.ink3
                }
            }

            ReceiptLogoSection {
                width: parent.width
                context: root.context
                general: general
            }

            // The region and currency section (local mode only).
            Column {
                objectName: "regionSection"
                visible: !general.synced
                width: parent.width
                spacing: 14
                Text {
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: SettingsTexts.text.regionTitle
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                Repeater {
                    model: general.presets
                    T.AbstractButton {
                        id: presetRow
                        objectName: "preset_" + index
                        readonly property bool selected: modelData.selected
                        width: parent.width
                        implicitHeight: 68
                        Accessible.name: modelData.label
                        Accessible.selected: selected
                        onClicked: general.applyPreset(index)
                        background: Rectangle {
                            radius: 8
                            color: presetRow.selected ? Theme.accentTint(0.97, 0.018, Theme.accentMoveMode)
                                                   : Theme.surface
                            border.color: presetRow.selected ? Theme.accentTint(0.89, 0.06, Theme.accentMoveMode)
                                                          : Theme.line
                        }
                        contentItem: Item {
                            Rectangle {
                                id: badge
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: 44
                                height: 44
                                radius: 8
                                color: presetRow.selected ? Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)
                                                              : Theme.sunken
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.currency
                                    font: Theme.font(20, Font.Bold)
                                    color: presetRow.selected
                                           ? Theme.accentTint(0.46, 0.10, Theme.accentMoveMode) : Theme.ink2
                                }
                            }
                            Column {
                                anchors.left: badge.right
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 44
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    // Latin names too start at the leading edge.
                                    horizontalAlignment: Text.AlignLeft
                                    text: modelData.label
                                    font: Theme.font(14, Font.Bold)
                                    color: Theme.ink
                                }
                                Num {
                                    width: parent.width
                                    text: modelData.localeLine
                                    font: Theme.font(11.5)
                                    color: Theme.ink3
                                }
                            }
                            Icon {
                                objectName: "presetCheck_" + index
                                visible: presetRow.selected
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                name: "checkCircle"
                                size: 20
                                color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                            }
                        }
                    }
                }
            }
        }
    }

    // The store settings web page covers the whole window while open.
    FullScreenPage {
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 1000
        LayoutMirroring.enabled: root.mirrored
        LayoutMirroring.childrenInherit: true
        open: general.showWebSettings
        CommerceSettingsWebScreen {
            context: root.context
            onDismissed: general.showWebSettings = false
        }
    }
}
