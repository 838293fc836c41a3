import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A sheet's navigation bar: the title in the middle, the cancellation button at the leading
// edge and an optional action at the trailing edge, a hairline below.
//
//   title, cancelText, actionText: string
//   actionShown: bool        the trailing action is there (default true when it has a text)
//   actionBold: bool         the action in 15 bold (a confirmation); else 15 regular
//   actionDestructive: bool  the action in the danger colour
//   signal cancelRequested(), actionRequested()
Rectangle {
    id: bar
    property string title
    property string cancelText
    property string actionText
    property bool actionShown: actionText !== ""
    property bool actionBold: false
    property bool actionDestructive: false
    signal cancelRequested()
    signal actionRequested()

    implicitHeight: 52
    color: Theme.surface

    Text {
        anchors.centerIn: parent
        width: parent.width - 2 * Math.max(cancel.width, action.width) - 40
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        font: Theme.font(16, Font.DemiBold)
        color: Theme.ink
    }
    T.AbstractButton {
        id: cancel
        objectName: bar.objectName + "Cancel"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: cancelLabel.implicitWidth + 8
        implicitHeight: 40
        Accessible.name: bar.cancelText
        onClicked: bar.cancelRequested()
        contentItem: Text {
            id: cancelLabel
            text: bar.cancelText
            font: Theme.font(15)
            color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    T.AbstractButton {
        id: action
        objectName: bar.objectName + "Action"
        visible: bar.actionShown
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: actionLabel.implicitWidth + 8
        implicitHeight: 40
        Accessible.name: bar.actionText
        onClicked: bar.actionRequested()
        contentItem: Text {
            id: actionLabel
            text: bar.actionText
            font: Theme.font(15, bar.actionBold ? Font.Bold : Font.Normal)
            color: bar.actionDestructive ? Theme.danger
                                         : Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.lineSoft
    }
}
