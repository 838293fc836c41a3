import QtQuick

// Internal to the kit: the soft shadow of a floating card, 16 points below it (`offset`): rings
// of falling opacity around the target's outline. Declare it just before the card.
Item {
    id: shadow
    property Item target
    property real offset: 16
    property real strength: 0.22
    property real radius: target ? target.radius : 0

    Repeater {
        model: shadow.target ? 8 : 0
        Rectangle {
            readonly property real spread: (index + 1) * 4
            x: shadow.target.x - spread
            y: shadow.target.y + shadow.offset - spread
            width: shadow.target.width + 2 * spread
            height: shadow.target.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(0, 0, 0, shadow.strength / 8 * (1 - index / 8))
        }
    }
}
