import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// The cart's commit buttons: confirm (the order's title and total, or the prompt to choose a
// customer) and, for a new order of a customer with units in its cart, save as draft. The pane
// pins them under its scrolling content, 4 points below the footer's last row, with 14 points
// under them (tighter in a short pane); a rule along their top edge shows while the content above
// scrolls under them.
Rectangle {
    id: bar
    required property CartPaneModel model
    // The content above scrolls under the buttons: the rule along their top edge shows.
    property bool scrolledUnder: false
    // Tighter gaps around and between the buttons, for a short pane.
    property bool tight: false
    // Which of the two buttons this bar holds (a short pane scrolls its draft button with the
    // footer's rows, so that its scroller keeps room for a whole line).
    property bool holdsConfirm: true
    property bool holdsDraft: true

    readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)

    implicitHeight: commit.y + commit.implicitHeight + (tight ? 9 : 14)
    color: Theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        visible: bar.scrolledUnder
        color: Theme.lineSoft
    }

    ColumnLayout {
        id: commit
        x: 16
        y: bar.tight ? 0 : 4
        width: bar.width - 32
        spacing: bar.tight ? 5 : 9

        T.AbstractButton {
            id: confirmButton
            objectName: "confirmOrderButton"
            visible: bar.holdsConfirm
            Layout.fillWidth: true
            // Two lines (the title over the smaller amount, set close) keep to its height as
            // nearly as they can: the wide cart under the overdue banner still holds two lines.
            implicitHeight: Math.max(52, confirmText.height + 12)
            enabled: bar.model.commitEnabled
            opacity: enabled ? 1 : 0.5
            Accessible.name: bar.model.confirmLabel
            onClicked: bar.model.tapConfirm()
            background: Rectangle {
                radius: 6
                color: bar.accent
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    Icon {
                        id: confirmIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: bar.model.confirmIcon
                        size: 20
                        color: Theme.onAccent
                    }
                    // The label on one line while it fits beside the icon; else the title over
                    // the amount, each whole (a part still too wide breaks between its words).
                    Column {
                        id: confirmText
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property real room: Math.max(0, confirmButton.width - 32
                                                                 - confirmIcon.width - 10)
                        readonly property bool oneLine:
                            Math.ceil(labelMetrics.advanceWidth) <= room
                        TextMetrics {
                            id: labelMetrics
                            font: confirmLabel.font
                            text: bar.model.confirmLabel
                        }
                        TextMetrics {
                            id: shownMetrics
                            font: confirmLabel.font
                            text: confirmLabel.text
                        }
                        TextMetrics {
                            id: amountMetrics
                            font: confirmAmount.font
                            text: confirmAmount.text
                        }
                        Text {
                            id: confirmLabel
                            objectName: "confirmOrderLabel"
                            anchors.horizontalCenter: parent.horizontalCenter
                            readonly property bool fits:
                                Math.ceil(shownMetrics.advanceWidth) <= confirmText.room
                            // As wide as its glyphs reach (a little past their advance in
                            // Arabic), or the room it wraps in.
                            width: fits ? Math.ceil(Math.max(shownMetrics.advanceWidth,
                                                             shownMetrics.boundingRect.width))
                                        : confirmText.room
                            wrapMode: fits ? Text.NoWrap : Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: confirmText.oneLine ? bar.model.confirmLabel
                                                      : bar.model.confirmHeading
                            lineHeight: confirmText.oneLine ? 1 : 0.85
                            font: Theme.font(15.5, Font.Bold)
                            color: Theme.onAccent
                        }
                        Text {
                            id: confirmAmount
                            objectName: "confirmOrderAmount"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !confirmText.oneLine && text !== ""
                            readonly property bool fits:
                                Math.ceil(amountMetrics.advanceWidth) <= confirmText.room
                            // As wide as its glyphs reach (a little past their advance in
                            // Arabic), or the room it wraps in.
                            width: fits ? Math.ceil(Math.max(amountMetrics.advanceWidth,
                                                             amountMetrics.boundingRect.width))
                                        : confirmText.room
                            wrapMode: fits ? Text.NoWrap : Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            text: bar.model.confirmAmount
                            lineHeight: 0.85
                            font: Theme.font(13.5, Font.Bold)
                            color: Theme.onAccent
                        }
                    }
                }
            }
        }
        T.AbstractButton {
            objectName: "saveDraftButton"
            visible: bar.holdsDraft && bar.model.showDraft
            Layout.fillWidth: true
            implicitHeight: 44
            enabled: bar.model.commitEnabled
            opacity: enabled ? 1 : 0.5
            Accessible.name: OrderTexts.saveDraft
            Accessible.description: OrderTexts.saveDraftHint
            onClicked: bar.model.commitDraft()
            background: Rectangle {
                radius: 6
                color: Theme.surface
                border.width: 1
                border.color: Theme.line
            }
            contentItem: Text {
                text: OrderTexts.saveDraft
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.font(14, Font.DemiBold)
                color: Theme.ink2
            }
        }
    }
}
