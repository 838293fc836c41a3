import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell

// The sync panel (360 points wide, as high as its content): the state heading, the failure
// with its report, the operations set aside, the queue or the all-synced state, the image
// download and "sync now". Made afresh on each opening of the popover.
Column {
    id: panel
    objectName: "syncPanel"
    property QtObject context
    readonly property SyncPanelModel model: panelModel
    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
    readonly property color accentDark: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
    readonly property color accentSoft: Theme.accentTint(0.94, 0.035, Theme.accentMoveMode)

    width: 360
    spacing: 0

    SyncPanelModel {
        id: panelModel
        context: panel.context
    }

    component Hairline: Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }
    component Badge: Rectangle {
        property alias icon: badgeIcon.name
        property alias tint: badgeIcon.color
        width: 30
        height: 30
        radius: 4
        Icon {
            id: badgeIcon
            anchors.centerIn: parent
            size: 16
        }
    }

    // Status heading.
    Item {
        width: panel.width
        height: heading.implicitHeight + 28
        SyncStateDescription {
            id: heading
            objectName: "syncPanelHeading"
            x: 16
            y: 14
            width: parent.width - 32
            code: panelModel.code
            willAutoRetry: panelModel.willAutoRetry
            lastSync: panelModel.lastSync
        }
        Hairline {}
    }

    // Failure.
    Item {
        objectName: "syncFailureSection"
        visible: panelModel.failureShown
        width: panel.width
        height: visible ? failureRow.implicitHeight + 22 : 0
        RowLayout {
            id: failureRow
            x: 16
            y: 11
            width: parent.width - 32
            spacing: 11
            Badge {
                Layout.alignment: Qt.AlignTop
                icon: "alert"
                tint: Theme.warn
                color: Theme.warnSoft
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 2
                Text {
                    text: panelModel.failureTitle
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                TextEdit {
                    objectName: "syncErrorText"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    // At the leading edge like the title above it, though it reads left to right.
                    horizontalAlignment: TextEdit.AlignLeft
                    text: panelModel.errorText
                    font.family: "IBM Plex Mono"
                    font.pixelSize: 11
                    color: Theme.ink3
                }
                Row {
                    objectName: "syncRetryLine"
                    visible: panelModel.retryText !== ""
                    topPadding: 3
                    spacing: 5
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: 11
                        color: panel.accent
                    }
                    Text {
                        objectName: "syncRetryText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: panelModel.retryText
                        font: Theme.font(11, Font.DemiBold)
                        color: panel.accentDark
                    }
                }
                Row {
                    topPadding: 6
                    spacing: 8
                    T.AbstractButton {
                        objectName: "sendReport"
                        Accessible.role: Accessible.Button
                        Accessible.name: panelModel.reportLabel
                        implicitWidth: reportRow.implicitWidth + 20
                        implicitHeight: 28
                        onClicked: panelModel.sendReport()
                        background: Rectangle {
                            radius: 5
                            color: panel.accentSoft
                        }
                        contentItem: Item {
                            Row {
                                id: reportRow
                                anchors.centerIn: parent
                                spacing: 5
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "share"
                                    size: 12
                                    color: panel.accentDark
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: panelModel.reportTitle
                                    font: Theme.font(11, Font.DemiBold)
                                    color: panel.accentDark
                                }
                            }
                        }
                    }
                    Row {
                        objectName: "reportOutcome"
                        visible: panelModel.reportSent >= 0
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Accessible.role: Accessible.StaticText
                        Accessible.name: panelModel.reportOutcomeLabel
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: panelModel.reportSent === 1 ? "checkCircle" : "alert"
                            size: 11
                            color: panelModel.reportSent === 1 ? Theme.ok : Theme.danger
                        }
                        Text {
                            objectName: "reportOutcomeText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: panelModel.reportOutcomeText
                            font: Theme.font(11)
                            color: Theme.ink3
                        }
                    }
                }
            }
        }
        Hairline {}
    }

    // Operations set aside.
    Item {
        objectName: "syncDeadLetterSection"
        visible: panelModel.deadLetterShown
        width: panel.width
        height: visible ? deadRow.implicitHeight + 22 : 0
        RowLayout {
            id: deadRow
            x: 16
            y: 11
            width: parent.width - 32
            spacing: 11
            Badge {
                Layout.alignment: Qt.AlignTop
                icon: "alert"
                tint: Theme.warn
                color: Theme.warnSoft
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: panelModel.deadLetterLabel
                Text {
                    text: panelModel.deadLetterTitle
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                Text {
                    objectName: "syncDeadLetterText"
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: panelModel.deadLetterText
                    font: Theme.font(11)
                    color: Theme.ink3
                }
            }
        }
        Hairline {}
    }

    // All synced.
    EmptyStateView {
        objectName: "syncAllSynced"
        visible: panelModel.allSynced
        width: panel.width
        height: visible ? implicitHeight - 64 : 0
        icon: "checkCircle"
        title: panelModel.allSyncedTitle
        subtitle: panelModel.allSyncedSubtitle
        iconColor: Theme.ok
    }

    // Queue.
    Item {
        objectName: "syncQueueSection"
        visible: panelModel.queueShown
        width: panel.width
        height: visible ? queueRow.implicitHeight + 22 : 0
        RowLayout {
            id: queueRow
            x: 16
            y: 11
            width: parent.width - 32
            spacing: 11
            Badge {
                icon: "refresh"
                tint: Theme.ink3
                color: Theme.sunken
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    text: panelModel.queueTitle
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                Text {
                    objectName: "syncQueueText"
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: panelModel.queueText
                    font: Theme.font(11)
                    color: Theme.ink3
                }
            }
            Icon {
                objectName: "syncQueueIcon"
                name: panelModel.queueIcon
                size: 15
                color: Theme.ink4
            }
        }
        Hairline {}
    }

    // Images.
    Item {
        objectName: "syncImagesSection"
        visible: panelModel.imagesShown
        width: panel.width
        height: visible ? imagesColumn.implicitHeight + 22 : 0
        ColumnLayout {
            id: imagesColumn
            x: 16
            y: 11
            width: parent.width - 32
            spacing: 4
            RowLayout {
                spacing: 6
                Text {
                    text: panelModel.imagesTitle
                    font: Theme.font(12.5, Font.DemiBold)
                    color: Theme.ink
                }
                Item {
                    Layout.fillWidth: true
                }
                // "done / total", left to right.
                Row {
                    LayoutMirroring.enabled: false
                    Num {
                        objectName: "syncImagesDone"
                        text: panelModel.imagesDone
                        font: Theme.font(12, Font.DemiBold)
                        color: panelModel.imagesMissing ? Theme.warn : Theme.ink3
                    }
                    Num {
                        text: " / "
                        font: Theme.font(12)
                        color: Theme.ink4
                    }
                    Num {
                        objectName: "syncImagesTotal"
                        text: panelModel.imagesTotal
                        font: Theme.font(12, Font.DemiBold)
                        color: Theme.ink3
                    }
                }
            }
            Text {
                objectName: "syncImagesHint"
                visible: panelModel.imagesHintShown
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: panelModel.imagesHint
                font: Theme.font(11)
                color: Theme.warn
            }
        }
        Hairline {}
    }

    // Sync now.
    Item {
        width: panel.width
        height: 42 + 24
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.lineSoft
        }
        PrimaryButton {
            objectName: "syncNow"
            x: 16
            y: 12
            width: parent.width - 32
            height: 42
            title: panelModel.syncNowTitle
            iconName: "refresh"
            disabled: !panelModel.syncNowEnabled
            onClicked: panelModel.syncNow()
        }
    }
}
