import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// Exports a receipt as a PDF and offers it in a small popup anchored on the button: open it in
// the desktop's PDF viewer, or save a copy where the rep chooses in the desktop's save dialog. The caller gives the label (the default property),
// the object holding the receipt (`source`) and the format (ReceiptFormat.Thermal80 or .A4).
// While the export runs the label is dimmed under a busy indicator and taps do nothing.
T.AbstractButton {
    id: control
    property QtObject context
    property QtObject source
    property int format: ReceiptFormat.Thermal80
    property string accessibleName
    default property alias labelContent: labelHolder.data
    readonly property alias model: share

    ShareReceiptModel {
        id: share
        context: control.context
        source: control.source
        format: control.format
        anchor: control
    }

    enabled: !share.exporting
    implicitHeight: 48
    implicitWidth: labelHolder.childrenRect.width
    Accessible.name: control.accessibleName
    Accessible.description: share.accessibilityHint
    onClicked: share.startExport()

    contentItem: Item {
        Item {
            id: labelHolder
            anchors.fill: parent
            opacity: share.labelOpacity
        }
        Rectangle {
            objectName: "shareBusy"
            visible: share.exporting
            anchors.centerIn: parent
            width: 18
            height: 18
            radius: 9
            color: "transparent"
            border.width: 2
            border.color: Theme.ink3
            RotationAnimator on rotation {
                running: share.exporting
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
            Rectangle {
                width: 6
                height: 6
                radius: 3
                color: Theme.ink3
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
    }
    background: Item {}

    // The popup sits over the whole window, above any open cover.
    Popover {
        id: sheet
        objectName: "shareSheet"
        parent: control.Window.window ? control.Window.window.contentItem : control
        anchors.fill: parent
        z: 10000
        open: share.sheetOpen
        anchorItem: control
        onDismissRequested: share.closeSheet()

        Column {
            padding: 8
            spacing: 4
            GhostButton {
                objectName: "shareOpen"
                width: 200
                title: share.openTitle
                onClicked: share.openFile()
            }
            GhostButton {
                objectName: "shareSaveCopy"
                width: 200
                title: share.saveTitle
                onClicked: share.saveCopyAs()
            }
        }
    }
}
