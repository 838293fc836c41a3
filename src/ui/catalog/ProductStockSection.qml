import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Catalog

// The product editor's stock at every active location (read only; the header alone when no
// location is active) and the transfer shortcut, shown for an existing product.
//
// QML API (ProductEditorView only):
//   required property QtObject editor    the ProductEditorModel
Column {
    id: root
    required property QtObject editor
    spacing: 22

    FormSection {
        objectName: "productStockSection"
        width: root.width
        title: root.editor.texts.stockByLocation
        Repeater {
            model: root.editor.stockRows
            delegate: FormRow {
                required property var modelData
                required property int index
                objectName: "productStockRow" + index
                divider: index < root.editor.stockRows.length - 1
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    font: Theme.font(14)
                    color: Theme.ink
                }
                Num {
                    objectName: "productStockQty" + index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.qtyText
                    font: Theme.font(14, Font.Bold)
                    color: modelData.muted ? Theme.ink3 : Theme.ink
                }
            }
        }
    }

    FormSection {
        width: root.width
        FormRow {
            divider: false
            T.AbstractButton {
                objectName: "productTransfer"
                anchors.fill: parent
                enabled: root.editor.cancelEnabled
                opacity: enabled ? 1 : 0.45
                Accessible.name: root.editor.texts.transferStock
                onClicked: root.editor.transfer()
                contentItem: Row {
                    spacing: 10
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "truck"
                        size: 18
                        color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.editor.texts.transferStock
                        font: Theme.font(15, Font.DemiBold)
                        color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
                    }
                }
            }
        }
    }
}
