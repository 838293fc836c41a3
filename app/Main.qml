import QtQuick
import QtQuick.Controls
import Dz.Kit
import Dz.Shell

// The app's one window: a tablet's landscape size, resizable, with the root view filling it.
ApplicationWindow {
    id: window
    width: 1180
    height: 820
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: appName
    color: Theme.paper
    font: Theme.defaultFont

    RootView {
        objectName: "rootView"
        anchors.fill: parent
        context: appContext
    }
}
