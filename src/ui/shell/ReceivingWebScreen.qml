import QtQuick
import Dz.Kit

// Stands where the ReceivingWebScreen screen goes until its own family builds it, with the interface the
// shell presents it through: the AppContext, and a request to close (the shell clears its flag).
ScreenPlaceholder {
    objectName: "receivingWebScreen"
    property QtObject context

    title: "استلام بضاعة"
    closable: true
}
