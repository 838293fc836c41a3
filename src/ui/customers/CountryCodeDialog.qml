import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// The question for the country code of a local Palestinian number before the messaging link
// opens: "فلسطين +970", "+972", or cancel. Lay it over the screen (anchors.fill).
//
//   open: bool                the owner's flag; the dialog never writes it
//   signal chosen(string code)  "970", "972", or "" for cancel and the dimmed screen; the
//                             owner closes the dialog
Item {
    id: root
    property bool open: false
    signal chosen(string code)

    visible: open
    enabled: open

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: root.chosen("")
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.max(0, Math.min(340, root.width - 48))
        height: column.implicitHeight + 40
        radius: 15
        color: Theme.surface
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 8
            Text {
                objectName: "countryCodeTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: CustomersText.t.countryCodeTitle
                font: Theme.font(16, Font.Bold)
                color: Theme.ink
            }
            Item { width: 1; height: 8 }
            GhostButton {
                objectName: "countryCode970"
                width: parent.width
                title: CustomersText.t.palestineCode
                onClicked: root.chosen("970")
            }
            GhostButton {
                objectName: "countryCode972"
                width: parent.width
                title: CustomersText.t.israelCode
                onClicked: root.chosen("972")
            }
            GhostButton {
                objectName: "countryCodeCancel"
                width: parent.width
                title: CustomersText.t.cancel
                onClicked: root.chosen("")
            }
        }
    }
}
