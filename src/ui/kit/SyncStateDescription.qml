import QtQuick
import Dz.Kit

// The sync panel's heading: the state's title row, then its sentence and the time of the last
// sync. The app state binds `code`, `willAutoRetry` and `lastSync`.
Column {
    id: root
    property int code: 5
    property bool willAutoRetry: false
    property string lastSync: "—"
    spacing: 7

    SyncStateTitle {
        code: root.code
    }
    Text {
        width: root.width
        wrapMode: Text.Wrap
        text: SyncStates.description(root.code, root.willAutoRetry, root.lastSync)
        font: Theme.font(12)
        lineHeight: 1 + 2 / 12
        color: Theme.ink3
    }
}
