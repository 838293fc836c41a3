import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// CustomerEditor: stands in for the customer editor pushed from the hub until the editor itself
// exists: a page with a back button and the customer's name.
//
//   customerId: string       the customer row being edited
//   customerName: string
//   signal backRequested()   the page leaves the stack
Rectangle {
    id: root
    objectName: "customerEditor"
    property string customerId
    property string customerName
    signal backRequested()

    color: Theme.paper
    Rectangle {
        id: bar
        width: parent.width
        height: 52
        color: Theme.surface
        T.AbstractButton {
            objectName: "customerEditorBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 44
            implicitHeight: 44
            onClicked: root.backRequested()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: LayoutMirroring.enabled ? "chevronRight" : "chevronLeft"
                    size: 20
                    color: Theme.ink2
                }
            }
        }
        Text {
            anchors.centerIn: parent
            text: root.customerName
            font: Theme.font(16, Font.DemiBold)
            color: Theme.ink
        }
    }
}
