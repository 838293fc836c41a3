import QtQuick
import Dz.Kit

// Stands where the ReportsWebScreen screen goes until its own family builds it, with the interface the
// shell presents it through: the AppContext, and a request to close (the shell clears its flag).
ScreenPlaceholder {
    objectName: "reportsWebScreen"
    property QtObject context

    title: "التقارير"
    closable: true
}
