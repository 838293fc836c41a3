import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// "مصدر المخزون": the location the whole cart of one customer is served from. Each active
// location shows its kind, "لا يكفي" when it alone does not hold every line, and the check
// mark on the cart's current source. A tap chooses it.
SheetList {
    id: sheet
    objectName: "cartSourcePicker"
    required property QtObject context
    property string shopId
    property var cart: ({})
    signal dismissRequested()

    title: OrderTexts.cartSourceTitle
    onCloseRequested: sheet.dismissRequested()

    CartSourcePickerModel {
        id: picker
        context: sheet.context
        shopId: sheet.shopId
        cart: sheet.cart
        onDismissRequested: sheet.dismissRequested()
    }

    model: picker.rows
    delegate: T.AbstractButton {
        id: row
        required property string locationId
        required property string name
        required property string kindText
        required property bool notEnough
        required property bool current
        objectName: "cartSource_" + locationId
        width: ListView.view.width
        implicitHeight: 60
        onClicked: picker.choose(locationId)
        contentItem: Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                Column {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        text: row.name
                        font: Theme.font(14, Font.DemiBold)
                        color: Theme.ink
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: row.kindText
                        font: Theme.font(11)
                        color: Theme.ink3
                    }
                }
                Pill {
                    objectName: "notEnoughPill"
                    visible: row.notEnough
                    kind: ViewKit.Warn
                    text: OrderTexts.notEnough
                }
                Icon {
                    objectName: "checkMark"
                    visible: row.current
                    name: "check"
                    size: 16
                    color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                }
            }
        }
        background: Rectangle {
            color: Theme.surface
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 20
                height: 1
                color: Theme.lineSoft
            }
        }
    }
}
