import QtQuick
import Dz.Kit

// An in-place modal: a dimmed backdrop over the whole window and a centred white card holding
// the content. Lay it over the screen (anchors.fill) after the screen's other items.
//
//   isPresented: bool       the owner's flag; the scrim never writes it
//   maxWidth: real          the card's largest width (default 440); 24 points stay free on
//                           every side on a screen too narrow for it
//   content: Component      (default) the card's content, as wide as the card and as high as
//                           its implicitHeight (scrolled inside the card where the window is
//                           shorter); created on each presentation (also one that
//                           comes while the last one still fades out), destroyed after
//   contentItem: Item       (read only) the content while it exists, else null
//   signal dismissRequested()  a tap on the backdrop or Escape: the owner sets its flag to false
//
// It fades in and out. A tap on the card is the card's own and never dismisses. While it is up
// nothing behind it takes a tap, a drag or the wheel.
Item {
    id: scrim
    property bool isPresented: false
    property real maxWidth: 440
    default property Component content
    readonly property Item contentItem: loader.item
    signal dismissRequested()

    enabled: isPresented
    visible: presence.present
    opacity: presence.progress

    Presence {
        id: presence
        open: scrim.isPresented
        duration: 180
        freshOnReopen: true
    }

    ModalEscape {
        up: scrim.isPresented
        onCancelled: scrim.dismissRequested()
    }

    // The backdrop and the card cover the whole window, wherever the modal is declared.
    WindowLayer {
        id: layer
        shown: presence.present

        Rectangle {
            objectName: "modalBackdrop"
            anchors.fill: parent
            color: Theme.scrim
            MouseArea {
                anchors.fill: parent
                onClicked: scrim.dismissRequested()
                onWheel: (wheel) => wheel.accepted = true
            }
        }

        CardShadow {
            target: card
        }

        Rectangle {
            id: card
            objectName: "modalCard"
            anchors.centerIn: parent
            width: Math.max(0, Math.min(scrim.maxWidth, layer.width - 48))
            height: Math.min(body.need, Math.max(0, layer.height - 48))
            radius: 15
            color: Theme.surface
            clip: true

            // The content at the height it asks for; where the window leaves the card less,
            // the rep scrolls what does not fit. A tap on the card is the card's own: it never
            // closes the modal.
            CardScroll {
                id: body
                objectName: "modalCardBody"
                anchors.fill: parent
                // What the content asks for, read from the content itself (a Loader sized by its
                // host reports the size it was given).
                Item {
                    implicitWidth: loader.item ? loader.item.implicitWidth : 0
                    implicitHeight: loader.item ? loader.item.implicitHeight : 0
                    Loader {
                        id: loader
                        anchors.fill: parent
                        active: presence.present
                        sourceComponent: scrim.content
                    }
                }
            }
        }
    }
}
