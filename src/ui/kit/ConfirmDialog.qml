import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A confirmation dialog: a centred card over a dimmed window with a title, an optional message
// and two buttons, the action first and the cancel button under it, or the other way round. Lay it over the screen
// (anchors.fill) after the screen's other items.
//
//   open: bool              the owner's flag; the dialog never writes it
//   title: string           always shown
//   message: string         optional ("" for none)
//   actionTitle: string     the action button's title; "" for none (a dialog of choices)
//   destructive: bool       the action destroys something (default true): drawn in `danger`
//   actionEnabled: bool     false disables the action button (default true)
//   cancelTitle: string     default "إلغاء"
//   cancelFirst: bool       the cancel button above the action (default false)
//   choices (default): Item  buttons of a question with several answers, under the message
//                           and before the action and cancel buttons; each as wide as the card
//                           and reporting its own answer
//   signal accepted()       the action button was tapped (dismissRequested follows)
//   signal dismissRequested()  any button or the dimmed screen was tapped, or Escape pressed:
//                           the owner sets its flag to false
//
// While it is up nothing behind it takes a tap, a drag or the wheel.
Item {
    id: root
    property bool open: false
    property string title
    property string message
    property string actionTitle
    property bool destructive: true
    property bool actionEnabled: true
    property string cancelTitle: "إلغاء"
    property bool cancelFirst: false
    default property alias choices: choiceColumn.data
    signal accepted()
    signal dismissRequested()

    enabled: open
    visible: presence.present
    opacity: presence.progress

    Presence {
        id: presence
        open: root.open
        duration: 180
    }

    ModalEscape {
        up: root.open
        onCancelled: root.dismissRequested()
    }

    // The backdrop and the card cover the whole window, wherever the dialog is declared.
    WindowLayer {
        shown: presence.present

        Rectangle {
            objectName: "confirmScrim"
            anchors.fill: parent
            color: Theme.scrim
            MouseArea {
                anchors.fill: parent
                onClicked: root.dismissRequested()
                onWheel: (wheel) => wheel.accepted = true
            }
        }

        CardShadow {
            target: card
        }

        Rectangle {
            id: card
            objectName: "confirmCard"
            anchors.centerIn: parent
            width: Math.max(0, Math.min(340, parent.width - 48))
            // As high as its rows, or the window less 24 points above and below, the rows
            // scrolled inside it.
            height: Math.min(body.need, Math.max(0, parent.height - 48))
            radius: 15
            color: Theme.surface
            clip: true

            CardScroll {
                id: body
                objectName: "confirmBody"
                anchors.fill: parent
                fills: false
                Item {
                    implicitHeight: column.implicitHeight + 40
                    Column {
                        id: column
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 8

                        Text {
                            objectName: "confirmTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: root.title
                            font: Theme.font(16, Font.Bold)
                            color: Theme.ink
                        }
                        Text {
                            objectName: "confirmMessage"
                            visible: root.message !== ""
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: root.message
                            font: Theme.font(13)
                            lineHeight: 1.1
                            color: Theme.ink3
                        }
                        Item {
                            width: 1
                            height: 8
                        }
                        Column {
                            id: choiceColumn
                            visible: children.length > 0
                            width: parent.width
                            spacing: 8
                        }
                        GhostButton {
                            objectName: root.cancelFirst ? "confirmCancel" : ""
                            visible: root.cancelFirst
                            width: parent.width
                            title: root.cancelTitle
                            onClicked: root.dismissRequested()
                        }
                        T.AbstractButton {
                            id: action
                            objectName: "confirmAction"
                            visible: root.actionTitle !== ""
                            width: parent.width
                            height: 46
                            enabled: root.actionEnabled
                            onClicked: {
                                root.accepted();
                                root.dismissRequested();
                            }
                            contentItem: Text {
                                text: root.actionTitle
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font: Theme.font(15, Font.Bold)
                                color: Theme.onAccent
                            }
                            background: Rectangle {
                                readonly property color fill: root.destructive
                                    ? Theme.danger : Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                                radius: 6
                                color: action.enabled ? fill : Qt.rgba(fill.r, fill.g, fill.b, 0.45)
                            }
                        }
                        GhostButton {
                            objectName: root.cancelFirst ? "" : "confirmCancel"
                            visible: !root.cancelFirst
                            width: parent.width
                            title: root.cancelTitle
                            onClicked: root.dismissRequested()
                        }
                    }
                }
            }
        }
    }
}
