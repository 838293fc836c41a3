import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// Stands in for the catalogue's quantity stepper until it is built: minus, the quantity, plus.
// It owns no quantity: changeRequested(qty) asks the owner for qty - 1 or qty + 1.
Item {
    id: root
    property real qty: 0
    property bool large: false
    signal changeRequested(real qty)

    implicitWidth: 96
    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        border.width: 1
    }
    Row {
        anchors.fill: parent
        T.AbstractButton {
            objectName: "stepperMinus"
            width: 30
            height: 30
            onClicked: root.changeRequested(root.qty - 1)
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "minus"
                    size: 14
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
            }
        }
        Num {
            objectName: "stepperField"
            width: 36
            anchors.verticalCenter: parent.verticalCenter
            alignment: Text.AlignHCenter
            text: String(root.qty)
            font: Theme.font(13, Font.DemiBold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "stepperPlus"
            width: 30
            height: 30
            onClicked: root.changeRequested(root.qty + 1)
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 14
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
            }
        }
    }
}
