import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// Stand-in for the kit's confirmation dialog until it lands (same interface): a centred card
// over a dimmed screen with the title, the message, the action and the cancel button. Any
// button or a tap on the dimmed screen asks the owner to clear its flag.
Item {
    id: root
    property bool open: false
    property string title
    property string message
    property string actionTitle
    property bool destructive: true
    property bool actionEnabled: true
    property string cancelTitle: "إلغاء"
    signal accepted()
    signal dismissRequested()

    enabled: open
    visible: open

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismissRequested()
        }
    }
    Rectangle {
        id: card
        objectName: root.objectName + "Card"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(340, root.width - 48))
        height: column.implicitHeight + 40
        radius: 15
        color: Theme.surface

        MouseArea {
            anchors.fill: parent
        }
        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 8

            Text {
                objectName: root.objectName + "Title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.title
                font: Theme.font(16, Font.Bold)
                color: Theme.ink
            }
            Text {
                objectName: root.objectName + "Message"
                visible: root.message !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.message
                font: Theme.font(13)
                color: Theme.ink3
            }
            Item {
                width: 1
                height: 8
            }
            T.AbstractButton {
                id: action
                objectName: root.objectName + "Action"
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
            T.AbstractButton {
                objectName: root.objectName + "Cancel"
                width: parent.width
                height: 46
                onClicked: root.dismissRequested()
                contentItem: Text {
                    text: root.cancelTitle
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.font(15, Font.DemiBold)
                    color: Theme.ink2
                }
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.color: Theme.line
                }
            }
        }
    }
}
