import QtQuick
import Dz.Kit

// The icon, in the state's tone, and the title of a sync state code, from the leading edge.
Row {
    property int code: 5
    spacing: 9

    Icon {
        objectName: "syncStateIcon"
        anchors.verticalCenter: parent.verticalCenter
        name: SyncStates.icon(parent.code)
        size: 20
        color: SyncStates.toneColor(parent.code, Theme.accentMoveMode)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: SyncStates.title(parent.code)
        font: Theme.font(14, Font.Bold)
        color: Theme.ink
    }
}
