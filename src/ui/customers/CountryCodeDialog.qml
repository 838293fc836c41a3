import QtQuick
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

    enabled: open

    ConfirmDialog {
        objectName: "countryCodeDialog"
        anchors.fill: parent
        open: root.open
        title: CustomersText.t.countryCodeTitle
        actionTitle: ""
        cancelTitle: CustomersText.t.cancel
        onDismissRequested: root.chosen("")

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
    }
}
