import QtQuick
import QtWebEngine

// The embedded platform web view: the web content alone, driven by its controller (a
// PlatformWebViewController, see platform_web_view.h). It draws nothing else; the host screen
// draws the spinner and the failure card from the controller's isLoading and loadFailed.
//
//   controller: QtObject    (required) the controller; its profile, navigation policy, loads
//                           and document scan bridge
Item {
    id: root
    required property QtObject controller

    WebEngineView {
        id: web
        objectName: "platformWebEngineView"
        anchors.fill: parent
        profile: root.controller.profile
        onNavigationRequested: (request) => root.controller.decideNavigation(request)
        onNewWindowRequested: (request) => root.controller.decideNewWindow(request)
        onLoadingChanged: (info) => root.controller.loadingChanged(info)
        // The pages' console is theirs: nothing of it goes to the app's log; the app's link tap
        // reports travel through it.
        onJavaScriptConsoleMessage: (level, message) => root.controller.consoleMessage(message)
        Component.onCompleted: root.controller.attachView(web)
        Component.onDestruction: root.controller.dismantle()
    }
}
