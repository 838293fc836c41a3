import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A receipt switch: in local mode an editable switch with its label; in synced mode a read-only
// row of the label and the state text ("مفعّل"/"معطّل").
//
//   label: string, checked: bool, editable: bool, stateText: string
//   signal toggled(bool on)   the rep turned the switch
Item {
    id: row
    property string label
    property bool checked
    property bool editable: true
    property string stateText
    signal toggled(bool on)

    implicitHeight: 40
    Accessible.role: editable ? Accessible.CheckBox : Accessible.StaticText
    Accessible.name: label
    Accessible.description: editable ? "" : stateText

    Text {
        horizontalAlignment: Text.AlignLeft
        anchors.left: parent.left
        anchors.right: editable ? toggle.left : stateLabel.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        wrapMode: Text.Wrap
        font: Theme.font(13, Font.Medium)
        color: Theme.ink2
    }
    Text {
        id: stateLabel
        objectName: row.objectName + "State"
        visible: !row.editable
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.stateText
        font: Theme.font(12, Font.DemiBold)
        color: Theme.ink3
    }
    T.Switch {
        id: toggle
        objectName: row.objectName + "Switch"
        visible: row.editable
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // The value is the app state's: a tap asks for the other value and the switch follows
        // the stored one.
        checkable: false
        checked: row.checked
        implicitWidth: 51
        implicitHeight: 31
        onClicked: row.toggled(!row.checked)
        indicator: Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: toggle.checked ? Theme.accentTint(0.56, 0.115, Theme.accentMoveMode) : Theme.surface3
            Rectangle {
                width: 27
                height: 27
                radius: 13.5
                y: 2
                // Mirrored layouts put "on" at the left, as right-to-left switches do: an
                // "on" knob stands at the trailing end.
                x: toggle.checked !== toggle.mirrored ? parent.width - width - 2 : 2
                readonly property bool trailsByDesign: toggle.checked
                color: "white"
                border.color: Theme.line
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
