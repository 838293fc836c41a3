import QtQuick
import Dz.Kit
import Dz.Customers

// CustomerOverview: the overview tab of the customer hub: the contact card and the order
// figures (side by side from 800 points wide, stacked below), and the ageing card while the
// customer owes money. Read-only.
//
//   context: QtObject        (required) the AppContext
//   shopId: string           (required) the customer shown (the active customer)
Flickable {
    id: root
    required property QtObject context
    required property string shopId
    readonly property bool compact: width < 800

    contentHeight: content.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    CustomerOverviewModel {
        id: overview
        context: root.context
        shopId: root.shopId
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
        z: -1
    }

    Column {
        id: content
        width: Math.min(920, root.width - 48)
        x: (root.width - width) / 2
        y: 20
        spacing: 18

        Grid {
            id: firstPart
            width: parent.width
            columns: root.compact ? 1 : 2
            spacing: 16
            readonly property real cellWidth: root.compact ? width : (width - 16) / 2

            // Contact card.
            Rectangle {
                objectName: "overviewContactCard"
                width: firstPart.cellWidth
                height: contactColumn.implicitHeight
                radius: 9
                color: Theme.surface
                border.color: Theme.lineSoft
                border.width: 1
                Column {
                    id: contactColumn
                    x: 18
                    width: parent.width - 36
                    Repeater {
                        model: overview.contactRows
                        delegate: Item {
                            id: contactRow
                            required property var modelData
                            required property int index
                            objectName: "overviewContact_" + modelData.icon
                            width: contactColumn.width
                            height: 60
                            Rectangle {
                                id: iconBox
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                width: 34
                                height: 34
                                radius: 6
                                color: Theme.sunken
                                Icon {
                                    anchors.centerIn: parent
                                    name: contactRow.modelData.icon
                                    size: 17
                                    color: Theme.ink3
                                }
                            }
                            Column {
                                anchors.left: iconBox.right
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 1
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: contactRow.modelData.label
                                    font: Theme.font(11.5)
                                    color: Theme.ink3
                                }
                                Num {
                                    visible: contactRow.modelData.leftToRight
                                    width: parent.width
                                    text: contactRow.modelData.value
                                    font: Theme.font(13.5, Font.DemiBold)
                                    color: Theme.ink
                                }
                                Text {
                                    visible: !contactRow.modelData.leftToRight
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    text: contactRow.modelData.value
                                    font: Theme.font(13.5, Font.DemiBold)
                                    color: Theme.ink
                                }
                            }
                            Rectangle {
                                visible: contactRow.index < overview.contactRows.length - 1
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: Theme.lineSoft
                                opacity: 0.6
                            }
                        }
                    }
                }
            }

            // Figures: two columns, three tiles.
            Grid {
                id: figures
                width: firstPart.cellWidth
                columns: 2
                spacing: 12
                // Every tile as tall as the tallest content: a figure whose unit went under it
                // keeps the tiles beside and under it even.
                readonly property real contentHeight: {
                    let tallest = 0;
                    for (let i = 0; i < figureTiles.count; ++i) {
                        const tile = figureTiles.itemAt(i);
                        if (tile)
                            tallest = Math.max(tallest, tile.contentHeight);
                    }
                    return tallest;
                }
                Repeater {
                    id: figureTiles
                    model: overview.figures
                    delegate: Rectangle {
                        id: tile
                        required property var modelData
                        required property int index
                        readonly property real contentHeight: tileColumn.implicitHeight
                        objectName: "overviewFigure" + index
                        width: (figures.width - 12) / 2
                        height: figures.contentHeight + 28
                        radius: 9
                        color: Theme.surface
                        border.color: Theme.lineSoft
                        border.width: 1
                        Column {
                            id: tileColumn
                            x: 16
                            y: 14
                            width: parent.width - 32
                            spacing: 4
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                text: tile.modelData.label
                                font: Theme.font(11.5, Font.DemiBold)
                                color: Theme.ink3
                            }
                            FigureText {
                                objectName: "overviewFigureValue"
                                width: parent.width
                                value: tile.modelData.value
                                unit: tile.modelData.unit
                                stackedUnit: tile.modelData.stackedUnit
                                valueFont: Theme.font(22, Font.Black)
                                valueColor: Theme.ink
                            }
                        }
                    }
                }
            }
        }

        // Ageing card, while the customer owes money.
        Rectangle {
            objectName: "overviewAgeing"
            visible: overview.hasDebt
            width: parent.width
            height: ageingColumn.implicitHeight + 2
            radius: 9
            color: Theme.surface
            border.color: Theme.lineSoft
            border.width: 1
            // The cells stand inside the outline, and end above its rounded bottom corners.
            Column {
                id: ageingColumn
                x: 1
                y: 1
                width: parent.width - 2
                Text {
                    width: parent.width
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 14
                    bottomPadding: 8
                    horizontalAlignment: Text.AlignLeft
                    text: CustomersText.t.ageingTitle
                    font: Theme.font(12.5, Font.Bold)
                    color: Theme.ink3
                }
                Rectangle {
                    width: parent.width
                    height: ageingGrid.implicitHeight
                    color: Theme.lineSoft
                    Grid {
                        id: ageingGrid
                        width: parent.width
                        columns: 2
                        spacing: 1
                        // Every cell as tall as the tallest content, so that no gap shows under
                        // a cell beside one whose unit went under its amount.
                        readonly property real contentHeight: {
                            let tallest = 0;
                            for (let i = 0; i < ageingCells.count; ++i) {
                                const cell = ageingCells.itemAt(i);
                                if (cell)
                                    tallest = Math.max(tallest, cell.contentHeight);
                            }
                            return tallest;
                        }
                        Repeater {
                            id: ageingCells
                            model: overview.ageing
                            delegate: Rectangle {
                                id: cell
                                required property var modelData
                                required property int index
                                readonly property real contentHeight: cellColumn.implicitHeight
                                objectName: "overviewAgeing" + index
                                width: (ageingGrid.width - 1) / 2
                                height: ageingGrid.contentHeight + 28
                                color: Theme.surface
                                Column {
                                    id: cellColumn
                                    x: 14
                                    y: 14
                                    width: parent.width - 28
                                    spacing: 4
                                    Text {
                                        width: parent.width
                                        horizontalAlignment: Text.AlignLeft
                                        text: cell.modelData.label
                                        font: Theme.font(11, Font.DemiBold)
                                        color: Theme.ink3
                                    }
                                    FigureText {
                                        objectName: "overviewAgeingValue"
                                        width: parent.width
                                        value: cell.modelData.amount
                                        unit: cell.modelData.unit
                                        stackedUnit: cell.modelData.stackedUnit
                                        valueFont: Theme.font(18, Font.Bold)
                                        valueColor: cell.modelData.danger ? Theme.danger : Theme.ink
                                    }
                                    Rectangle {
                                        width: parent.width
                                        height: 4
                                        radius: 2
                                        color: Theme.surface3
                                        Rectangle {
                                            objectName: "overviewAgeingBar"
                                            anchors.left: parent.left
                                            width: parent.width * cell.modelData.fraction
                                            height: parent.height
                                            radius: 2
                                            color: cell.modelData.barColor === "ok" ? Theme.ok
                                                 : cell.modelData.barColor === "warn" ? Theme.warn
                                                 : cell.modelData.barColor === "orange"
                                                   ? Theme.oklch(0.6, 0.15, 45) : Theme.danger
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: 8
                }
            }
        }
    }
}
