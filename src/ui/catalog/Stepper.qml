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
//   function settle()        commit an entry being typed and give up the focus for good
//   function release()       drop an entry being typed (the owner shows another product) and
//                            give up the focus for good
Item {
    id: root
    property real qty: 0
    property bool large: false
    signal changeRequested(real qty)

    // Ends editing here: an entry being typed is committed for the owner's product, and the
    // field gives up its focus for good, so that no later focus of the row or the window (the
    // view refocusing its current row, the window becoming active again) hands it the keyboard.
    function settle() {
        if (!field.focus)
            return;
        model.commit();
        root.letGo();
    }
    // The owner now shows another product: an entry typed for the one before is dropped, not
    // reported, and the field gives up its focus for good.
    function release() {
        if (!field.focus)
            return;
        model.discard();
        root.letGo();
    }
    property bool _lettingGo: false
    function letGo() {
        _lettingGo = true;
        field.focus = false;
        _lettingGo = false;
    }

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
                else if (!root._lettingGo)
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
