import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Catalog

// One line of the transfer list: the product's thumbnail (a blank tile when the product is
// unknown), its name over the moved and new parts, and a small stepper.
Item {
    id: line
    required property QtObject context
    required property string productId
    required property string name
    required property bool found
    required property string imagePath
    required property string category
    required property string abbr
    required property var qty
    required property string fromSource
    required property string created
    required property bool movedShown
    required property bool createdShown
    property var texts: ({})
    signal qtyRequested(string productId, real qty)

    objectName: "loadLine_" + productId
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 11

        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            ProductThumb {
                visible: line.found
                anchors.fill: parent
                context: line.context
                productId: line.productId
                imagePath: line.imagePath
                category: line.category
                abbr: line.abbr
                name: line.name
                size: 40
                radius: 4
            }
            Rectangle {
                visible: !line.found
                anchors.fill: parent
                radius: 4
                color: Theme.sunken
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "lineName"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: line.name
                font: Theme.font(13, Font.DemiBold)
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                spacing: 6
                Row {
                    visible: line.movedShown
                    spacing: 3
                    Text {
                        text: line.texts.moved || ""
                        font: Theme.font(10)
                        color: Theme.ink3
                    }
                    Num {
                        objectName: "lineMoved"
                        text: line.fromSource
                        font: Theme.font(10, Font.DemiBold)
                        color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                    }
                }
                Row {
                    visible: line.createdShown
                    spacing: 3
                    Text {
                        text: line.texts.created || ""
                        font: Theme.font(10)
                        color: Theme.ink3
                    }
                    Num {
                        objectName: "lineCreated"
                        text: line.created
                        font: Theme.font(10, Font.DemiBold)
                        color: Theme.ok
                    }
                }
            }
        }
        Stepper {
            objectName: "lineStepper"
            qty: line.qty
            onChangeRequested: qty => line.qtyRequested(line.productId, qty)
        }
    }
}
