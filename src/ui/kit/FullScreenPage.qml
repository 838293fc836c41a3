import QtQuick
import Dz.Kit

// A page shown over the screen that contains it while `open` is true.
//
//   open: bool              the owner's flag; the page never writes it
//   content: Component      (default) the page's content, stretched over the page on white;
//                           created on each opening (also one that comes while the page still
//                           leaves) and destroyed once the page has left, so its state, timers
//                           and camera never outlive an opening
//   duration: int           the slide's length in milliseconds (default 250)
//   contentItem: Item       (read only) the content while it exists, else null
//   cancels: bool           the page's content has a close of its own ("×", "إغلاق", "إلغاء",
//                           back): Escape asks to close it as that close does. False (default):
//                           a cover with no such close, or one that hands the keys to its
//                           content (a web page); Escape goes on to the content (the focused
//                           field, the web page) while it is the top one
//   signal dismissRequested()  Escape on a page that `cancels`: the owner does what the
//                           content's close does (which may ask first, as that close does)
//
// It slides in from and out to the bottom edge. Closed, it draws nothing and catches no
// touches; open, no tap, drag or wheel reaches the screen below, nor Escape.
Item {
    id: page
    property bool open: false
    property int duration: 250
    property bool cancels: false
    signal dismissRequested()
    default property Component content
    readonly property Item contentItem: loader.item

    enabled: open
    visible: presence.present
    clip: true

    Presence {
        id: presence
        open: page.open
        duration: page.duration
        freshOnReopen: true
    }

    ModalEscape {
        up: page.open
        cancels: page.cancels
        onCancelled: page.dismissRequested()
    }

    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: sheet
        width: page.width
        height: page.height
        y: (1 - presence.progress) * page.height
        color: Theme.surface
        Accessible.role: Accessible.Dialog

        Loader {
            id: loader
            anchors.fill: parent
            active: presence.present
            sourceComponent: page.content
        }
    }
}
