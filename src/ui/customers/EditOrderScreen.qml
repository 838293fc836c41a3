import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// Stands where the order editor goes until the order-taking screens build it, with the interface
// the activity feed presents it through: the AppContext, the order and its customer, and a
// request to close (the feed clears its editing order).
Rectangle {
    id: root
    objectName: "editOrderScreen"
    property QtObject context
    property string orderId
    property string shopId
    signal closeRequested()

    color: Theme.surface
    Text {
        anchors.centerIn: parent
        text: CustomersText.t.editOrderLabel
        font: Theme.font(17, Font.DemiBold)
        color: Theme.ink3
    }
    T.AbstractButton {
        objectName: "editOrderScreenClose"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        implicitWidth: 44
        implicitHeight: 44
        Accessible.name: CustomersText.t.close
        onClicked: root.closeRequested()
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "x"
                size: 20
                color: Theme.ink2
            }
        }
    }
}
