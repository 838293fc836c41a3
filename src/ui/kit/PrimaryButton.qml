import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The filled accent button: an optional icon before the title. `disabled` dims it to 0.45 and
// disables it and everything inside it. A button given less width than its title needs on one
// line takes two, centred: the words before the title's amount (an amount as formatMoney writes
// it, from its left-to-right isolate) on the first, the amount whole on the second; a title
// without an amount wraps between its words. Its implicit height grows to hold the lines (a
// caller that fixes the height keeps it).
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property bool disabled: false

    // Where the title's amount begins; -1 when it holds none.
    readonly property int amountStart: title.indexOf("\u2066")
    readonly property real titleRoom: width - 32 - (iconName !== "" ? 26 : 0)
    readonly property bool wraps: width > 0 && titleRoom < oneLine.implicitWidth
    readonly property bool amountApart: wraps && amountStart > 0

    enabled: !disabled
    implicitHeight: Math.max(46, label.implicitHeight + 16)
    implicitWidth: (iconName !== "" ? 26 : 0) + oneLine.implicitWidth + 32

    // The title on one line, as wide as it is drawn while it fits: the button's own width.
    Text {
        id: oneLine
        visible: false
        text: control.title
        font: titleText.font
    }

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 8
            Icon {
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 18
                weight: Font.DemiBold
                color: Theme.onAccent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: titleText
                    width: control.wraps ? Math.max(1, control.titleRoom) : oneLine.implicitWidth
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: control.amountApart ? control.title.substring(0, control.amountStart)
                                              : control.title
                    font: Theme.font(15, Font.Bold)
                    color: Theme.onAccent
                }
                Text {
                    visible: control.amountApart
                    width: titleText.width
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: control.amountApart ? control.title.substring(control.amountStart) : ""
                    font: titleText.font
                    color: Theme.onAccent
                }
            }
        }
    }
    background: Rectangle {
        readonly property color accent: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
        radius: 6
        color: control.disabled ? Qt.rgba(accent.r, accent.g, accent.b, 0.45) : accent
    }
}
