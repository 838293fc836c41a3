import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Catalog

// The quantity stepper: minus, an editable number, plus, in one rounded white frame (the minus
// button at the leading edge, so on the right when mirrored). It owns no quantity.
//
// QML API (hosts: the product card, the cart lines):
//   property real qty        the owner's quantity (a whole number)
//   property bool large      the large variant (cart lines); compact by default (cards)
//   signal changeRequested(real qty)
//                            the rep asks for this quantity: qty - 1, qty + 1, or a committed
//                            typed entry; the owner stores or refuses it and passes a new qty
Item {
    id: root
    property real qty: 0
    property bool large: false
    signal changeRequested(real qty)

    implicitWidth: model.rowHeight * 2 + model.fieldWidth
    implicitHeight: model.rowHeight

    StepperModel {
        id: model
        qty: root.qty
        large: root.large
        onChangeRequested: (qty) => root.changeRequested(qty)
    }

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
            width: model.rowHeight
            height: model.rowHeight
            onClicked: model.minus()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "minus"
                    size: model.iconSize
                    weight: Font.DemiBold
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
            }
        }
        TextInput {
            id: field
            objectName: "stepperField"
            width: model.fieldWidth
            height: model.rowHeight
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            inputMethodHints: Qt.ImhDigitsOnly
            font: Theme.font(model.fontSize, Font.DemiBold)
            color: Theme.ink
            selectByMouse: true
            clip: true
            Accessible.name: model.spokenLabel
            Accessible.description: model.spokenValue
            text: model.text
            onTextEdited: model.edit(text)
            onActiveFocusChanged: {
                if (activeFocus)
                    Qt.callLater(field.selectAll);
                else
                    model.commit();
            }
        }
        T.AbstractButton {
            objectName: "stepperPlus"
            width: model.rowHeight
            height: model.rowHeight
            onClicked: model.plus()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "plus"
                    size: model.iconSize
                    weight: Font.DemiBold
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
            }
        }
    }
}
