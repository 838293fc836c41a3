import QtQuick
import Dz.Kit
import Dz.Shell

// The app state's toasts over the screen's bottom edge, oldest on top and newest lowest, each
// with the same green check. They take no touches; the app state removes each one after 2.6
// seconds and the others slide to close the gap.
Item {
    id: stack
    objectName: "toastStack"
    property QtObject context

    ToastListModel {
        id: toasts
        context: stack.context
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 8

        move: Transition {
            NumberAnimation {
                properties: "y"
                duration: 180
                easing.type: Easing.OutCubic
            }
        }
        Repeater {
            model: toasts
            delegate: Rectangle {
                required property int index
                required property string message
                objectName: "toast" + index
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(row.implicitWidth + 36, stack.width - 32)
                height: row.implicitHeight + 24
                radius: 6
                color: Theme.ink

                Row {
                    id: row
                    anchors.centerIn: parent
                    spacing: 10
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkCircle"
                        size: 18
                        color: Theme.ok
                    }
                    Text {
                        objectName: "toastMessage" + index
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
