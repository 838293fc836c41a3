import QtQuick
import Dz.Kit

// The sync panel's heading: the state's title row, then its sentence and the time of the last
// sync, both at the leading edge (the right in a right-to-left screen). The app state binds
// `code`, `willAutoRetry` and `lastSync`.
Column {
    id: root
    property int code: 5
    property bool willAutoRetry: false
    property string lastSync: "—"
    spacing: 7

    // As wide as the heading, so that the row's items start at its leading edge.
    SyncStateTitle {
        objectName: "syncStateTitle"
        width: root.width
        code: root.code
    }
    Text {
        objectName: "syncStateSentence"
        width: root.width
        wrapMode: Text.Wrap
        // Set explicitly so that it mirrors with the layout instead of following the text.
        horizontalAlignment: Text.AlignLeft
        text: SyncStates.description(root.code, root.willAutoRetry, root.lastSync)
        font: Theme.font(12)
        lineHeight: 1 + 2 / 12
        color: Theme.ink3
    }
}
