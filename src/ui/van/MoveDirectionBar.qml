import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Van

// The transfer direction bar in the shell's header while stock is moved: the source chip, the
// swap button and the destination chip (the source at the leading edge). It writes the two
// locations straight into the app state through its model and keeps no copy. Compact, the row
// scrolls sideways when the header is narrower than it; otherwise it keeps to the leading edge.
Item {
    id: bar
    objectName: "moveDirectionBar"
    required property QtObject context
    property bool compact: false
    readonly property DirectionBarModel model: direction

    implicitHeight: 38
    implicitWidth: row.implicitWidth

    DirectionBarModel {
        id: direction
        context: bar.context
    }

    Flickable {
        anchors.fill: parent
        contentWidth: Math.max(width, row.width)
        contentHeight: height
        // Opens at the leading end, where the source chip stands.
        contentX: LayoutMirroring.enabled ? contentWidth - width : 0
        interactive: bar.compact && row.width > width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: bar.compact

        Row {
            id: row
            anchors.left: parent.left
            height: parent.height
            spacing: 8

            LocationPickerChip {
                objectName: "sourceChip"
                anchors.verticalCenter: parent.verticalCenter
                caption: direction.texts.fromCaption
                iconName: "store"
                valueText: direction.sourceText
                selectedId: direction.sourceId
                options: direction.sourceOptions
                emphasized: false
                clearShown: direction.sourceClearShown
                texts: direction.texts
                onSelected: id => direction.selectSource(id)
            }
            T.AbstractButton {
                objectName: "swapButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 34
                implicitHeight: 34
                enabled: direction.canSwap
                Accessible.name: direction.texts.swap
                onClicked: direction.swap()
                background: Rectangle {
                    radius: 17
                    color: Theme.surface
                    border.color: Theme.line
                    border.width: 1
                }
                contentItem: Item {
                    Icon {
                        objectName: "swapIcon"
                        anchors.centerIn: parent
                        name: "swap"
                        size: 14
                        color: direction.canSwap ? Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                                                 : Theme.ink4
                    }
                }
            }
            LocationPickerChip {
                objectName: "targetChip"
                anchors.verticalCenter: parent.verticalCenter
                caption: direction.texts.toCaption
                iconName: "truck"
                valueText: direction.targetText
                selectedId: direction.targetId
                options: direction.targetOptions
                emphasized: true
                clearShown: direction.targetClearShown
                texts: direction.texts
                onSelected: id => direction.selectTarget(id)
            }
        }
    }
}
