import QtQuick
import Dz.Kit

// An in-place modal: a dimmed backdrop and a centred white card holding the content. Tapping
// the backdrop sets `isPresented` to false; the card is as high as its content and at most
// `maxWidth` wide, keeping 24 points free on every side.
Item {
    id: scrim
    property bool isPresented: false
    property real maxWidth: 440
    default property alias content: cardContent.data

    enabled: isPresented
    visible: opacity > 0
    opacity: isPresented ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: 180
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: scrim.isPresented = false
        }
    }

    // A soft shadow, 16 points below the card: rings of falling opacity around its outline.
    Repeater {
        model: 8
        Rectangle {
            readonly property real spread: (index + 1) * 4
            x: card.x - spread
            y: card.y + 16 - spread
            width: card.width + 2 * spread
            height: card.height + 2 * spread
            radius: 15 + spread
            color: Qt.rgba(0, 0, 0, 0.22 / 8 * (1 - index / 8))
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.max(0, Math.min(scrim.maxWidth, scrim.width - 48))
        height: Math.min(cardContent.childrenRect.height, Math.max(0, scrim.height - 48))
        radius: 15
        color: Theme.surface
        clip: true

        // A tap on the card is the card's own; it never closes the modal.
        MouseArea {
            anchors.fill: parent
        }
        Item {
            id: cardContent
            width: parent.width
            height: childrenRect.height
        }
    }
}
