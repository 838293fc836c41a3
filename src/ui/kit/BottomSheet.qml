import QtQuick
import Dz.Kit

// A sheet that rises from the bottom edge over a dimmed screen. Lay it over the screen
// (anchors.fill) after the screen's other items.
//
//   open: bool              the owner's flag; the sheet never writes it
//   sheetHeight: real       a fixed height; 0 (default) takes the content's implicitHeight.
//                           Either way the sheet leaves `topGap` of the screen free. The
//                           content fills the sheet; where its implicitHeight (what it lays
//                           out) is more than the sheet, it scrolls inside the sheet by exactly
//                           the difference (CardScroll)
//   topGap: real            the least space above the sheet (default 24)
//   contentEndMargin: real  the blank the content lays out under its last row, which a sheet
//                           too short for the content cuts before it scrolls (default 0)
//   maxWidth: real          the sheet's largest width (default 640), centred on wide screens;
//                           narrower screens get a full-width sheet
//   content: Component      (default) the sheet's content, filling the sheet; created on each
//                           opening (also one that comes while the sheet still goes down) and
//                           destroyed once the sheet has gone down
//   contentItem: Item       (read only) the content while it exists, else null
//   signal dismissRequested()  a tap on the dimmed screen or Escape: the owner sets its flag
//                           to false
//
// While it is up nothing behind it takes a tap, a drag or the wheel.
Item {
    id: root
    property bool open: false
    property real sheetHeight: 0
    property real topGap: 24
    property real contentEndMargin: 0
    property real maxWidth: 640
    default property Component content
    readonly property Item contentItem: loader.item
    signal dismissRequested()

    enabled: open
    visible: presence.present

    Presence {
        id: presence
        open: root.open
        duration: 240
        freshOnReopen: true
    }

    ModalEscape {
        up: root.open
        onCancelled: root.dismissRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        opacity: presence.progress
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismissRequested()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: sheet
        objectName: "bottomSheet"
        readonly property real wanted: root.sheetHeight > 0
            ? root.sheetHeight : body.need
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, root.maxWidth)
        height: Math.max(0, Math.min(wanted, root.height - root.topGap))
        y: root.height - height * presence.progress
        color: Theme.surface
        radius: 12
        clip: true

        // Square bottom corners: the sheet stands on the screen's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        // The content fills the sheet; where it asks for more than the window leaves the sheet,
        // the rep scrolls what does not fit (its own lists still scroll themselves).
        CardScroll {
            id: body
            objectName: "bottomSheetBody"
            anchors.fill: parent
            endMargin: root.contentEndMargin
            // What the content asks for, read from the content itself (a Loader sized by its
            // host reports the size it was given).
            Item {
                implicitWidth: loader.item ? loader.item.implicitWidth : 0
                implicitHeight: loader.item ? loader.item.implicitHeight : 0
                Loader {
                    id: loader
                    anchors.fill: parent
                    active: presence.present
                    sourceComponent: root.content
                }
            }
        }
    }
}
