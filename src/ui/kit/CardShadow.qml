import QtQuick

// The soft shadow of a floating card (dialogs, popovers, menus, toasts, floating buttons):
// rings of falling opacity around the target's outline, `offset` points below it and `blur`
// points wide. Declare it just before the card, in the same parent; it shows and fades with
// the card.
Item {
    id: shadow
    property Item target
    property real offset: 16
    property real strength: 0.22
    property real blur: 32
    property color color: "black"
    property real radius: target ? target.radius : 0

    visible: !!target && target.visible
    opacity: target ? target.opacity : 0

    Repeater {
        model: shadow.target ? 8 : 0
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * shadow.blur / 8
            x: shadow.target.x - spread
            y: shadow.target.y + shadow.offset - spread
            width: shadow.target.width + 2 * spread
            height: shadow.target.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           shadow.strength / 8 * (1 - index / 8))
        }
    }
}
