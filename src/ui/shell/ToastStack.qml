import QtQuick
import Dz.Kit
import Dz.Shell

// The app state's toasts over the screen's bottom edge, oldest on top and newest lowest, each
// with the same green check on a dark card with its shadow. They take no touches; the app
// state removes each one after 2.6 seconds. Rows slide and fade in and out.
Item {
    id: stack
    objectName: "toastStack"
    property QtObject context

    ToastListModel {
        id: toasts
        context: stack.context
    }

    // Laid out as high as its rows and anchored at the bottom. The height follows the rows with
    // the same curve as the rows that move, so on a removal the rows below the gap stay where
    // they are; a new row below the others rises from the bottom edge as the stack grows, and
    // fades in. A leaving row fades while it sinks towards the bottom edge.
    ListView {
        id: list
        objectName: "toastList"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: stack.width
        height: contentHeight
        interactive: false
        spacing: 8
        // Every row exists even while the stack is still growing to show it.
        cacheBuffer: 10000
        model: toasts

        Behavior on height {
            NumberAnimation {
                duration: 180
                easing.type: Easing.OutCubic
            }
        }
        add: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 180
                easing.type: Easing.OutCubic
            }
        }
        displaced: Transition {
            NumberAnimation {
                property: "y"
                duration: 180
                easing.type: Easing.OutCubic
            }
        }
        remove: Transition {
            NumberAnimation {
                property: "opacity"
                to: 0
                duration: 180
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "y"
                to: list.height + 20
                duration: 180
                easing.type: Easing.OutCubic
            }
        }

        delegate: Item {
            required property int index
            required property string message
            objectName: "toast" + index
            width: list.width
            height: card.height

            CardShadow {
                target: card
                offset: 8
                blur: 16
                strength: 0.18
            }
            Rectangle {
                id: card
                objectName: "toastCard"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(row.implicitWidth + 36, stack.width - 32)
                height: row.implicitHeight + 24
                radius: 6
                color: Theme.ink

                Row {
                    id: row
                    anchors.centerIn: parent
                    spacing: 10
                    readonly property list<Item> leadingToTrailing: [toastIcon, toastText]
                    Icon {
                        id: toastIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkCircle"
                        size: 18
                        color: Theme.ok
                    }
                    Text {
                        id: toastText
                        objectName: "toastMessage" + index
                        horizontalAlignment: Text.AlignLeft
                        anchors.verticalCenter: parent.verticalCenter
                        // A long message wraps: every word of it is the rep's to read.
                        width: Math.min(implicitWidth, stack.width - 32 - 36 - 28)
                        wrapMode: Text.Wrap
                        text: message
                        font: Theme.font(13.5, Font.DemiBold)
                        color: Theme.surface
                    }
                }
            }
        }
    }
}
