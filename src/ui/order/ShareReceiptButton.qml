import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Order

// Exports a receipt as a PDF and offers it in a small popup anchored on the button: open it in
// the desktop's PDF viewer, or save a copy where the rep chooses in the desktop's save dialog. The caller gives the label (the default property),
// the object holding the receipt (`source`) and the format (ReceiptFormat.Thermal80 or .A4).
// While the export runs (and while its popup is open) the label is dimmed, taps do nothing and
// `busy` is true: the label shows a ShareBusyMark in place of its icon, beside its text and never
// over it.
T.AbstractButton {
    id: control
    property QtObject context
    property QtObject source
    property int format: ReceiptFormat.Thermal80
    property string accessibleName
    default property alias labelContent: labelHolder.data
    readonly property alias model: share
    readonly property bool busy: share.exporting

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
