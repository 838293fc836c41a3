import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// "مصدر الصنف": the location one line is served from. Each active location shows how much of
// the product it holds and "نقص" when that is below the line's quantity. A tap chooses it.
SheetList {
    id: sheet
    objectName: "lineSourcePicker"
    required property QtObject context
    property string productId
    property string shopId
    property int qty: 0
    signal dismissRequested()

    title: OrderTexts.lineSourceTitle
    onCloseRequested: sheet.dismissRequested()

    LineSourcePickerModel {
        id: picker
        context: sheet.context
        productId: sheet.productId
        shopId: sheet.shopId
        qty: sheet.qty
        onDismissRequested: sheet.dismissRequested()
    }

    model: picker.rows
    delegate: T.AbstractButton {
        id: row
        required property string locationId
        required property string name
        required property string qtyText
        required property bool isShort
        objectName: "lineSource_" + locationId
        width: ListView.view.width
        implicitHeight: 52
        onClicked: picker.choose(locationId)
        contentItem: Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                Text {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: row.name
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.ink
                }
                Num {
                    objectName: "sourceQty"
                    text: row.qtyText
                    font: Theme.font(13)
                    color: Theme.ink3
                }
                Pill {
                    objectName: "shortPill"
                    visible: row.isShort
                    kind: ViewKit.Danger
                    text: OrderTexts.shortPill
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
