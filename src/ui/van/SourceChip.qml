import QtQuick
import Dz.Kit

// The chip under a catalogue card on the transfer screen: outside the list the source's stock
// ("في المصدر:", in the danger colour at 0 or less); in the list the moved and the new parts of
// the product's quantity. The screen's model decides every value.
Item {
    id: chip
    property string productId
    property QtObject screenModel
    readonly property var info: {
        screenModel.chipRevision;
        return screenModel.chip(productId);
    }

    implicitHeight: info.inList ? parts.implicitHeight + 4 : stockRow.implicitHeight
    implicitWidth: info.inList ? parts.implicitWidth + 12 : stockRow.implicitWidth

    Row {
        id: stockRow
        objectName: "sourceStock_" + chip.productId
        anchors.left: parent.left
        visible: !chip.info.inList
        spacing: 4
        Text {
            // Read in the layout's direction: the label's colon stands beside the number.
            text: ViewKit.readingOrder(chip.screenModel.texts.atSource, chip.LayoutMirroring.enabled)
            font: Theme.font(10)
            color: Theme.ink3
        }
        Num {
            objectName: "sourceStockNum"
            text: chip.info.stockText
            font: Theme.font(10, Font.DemiBold)
            color: chip.info.stockDanger ? Theme.danger : Theme.ink2
        }
    }
    Rectangle {
        visible: chip.info.inList
        width: parts.implicitWidth + 12
        height: parts.implicitHeight + 4
        radius: 4
        color: Theme.sunken
        Row {
            id: parts
            objectName: "sourceSplit_" + chip.productId
            anchors.centerIn: parent
            spacing: 6
            Row {
                visible: chip.info.movedShown
                spacing: 3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 10
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
                Num {
                    objectName: "chipMoved"
                    text: chip.info.fromSource
                    font: Theme.font(10, Font.DemiBold)
                    color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                }
                Text {
                    text: chip.screenModel.texts.moved
                    font: Theme.font(10)
                    color: Theme.ink3
                }
            }
            Row {
                visible: chip.info.createdShown
                spacing: 3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 10
                    color: Theme.ok
                }
                Num {
                    objectName: "chipCreated"
                    text: chip.info.created
                    font: Theme.font(10, Font.DemiBold)
                    color: Theme.ok
                }
                Text {
                    text: chip.screenModel.texts.created
                    font: Theme.font(10)
                    color: Theme.ink3
                }
            }
        }
    }
}
