import QtQuick
import Dz.Kit
import Dz.Shell
import Dz.Login

// The root of the window: paper under everything, the keyboard dismisser behind the content,
// the one screen the app state's route selects (login, main shell, error or loading), and the
// app state's toasts over whichever screen shows, so that a toast raised as one screen gives way
// to the next (the wipe's, the sign-out's) is still seen, and above the toasts a layer for what a
// screen lays over everything. The whole tree mirrors when the tenant writes right to left.
Rectangle {
    id: root
    objectName: "rootView"
    // The AppContext of the window (the app state and the printer).
    required property QtObject context
    // The tree lays out right to left (the tenant's direction).
    readonly property bool mirrored: LayoutMirroring.enabled
    // The tenant's locale, for the screens that format numbers and dates.
    readonly property string localeName: rootModel.localeName

    color: Theme.paper
    LayoutMirroring.enabled: rootModel.rightToLeft
    LayoutMirroring.childrenInherit: true

    RootViewModel {
        id: rootModel
        context: root.context
    }

    KeyboardDismissInstaller {
        width: 0
        height: 0
    }

    Loader {
        id: routed
        objectName: "rootRoute"
        anchors.fill: parent
        property string route: rootModel.route
        sourceComponent: route === "login" ? loginRoute
                       : route === "shell" ? shellRoute
                       : route === "error" ? errorRoute
                       : loadingRoute
    }

    ToastStack {
        anchors.fill: parent
        context: root.context
    }

    // Above the toasts: what a screen shows over everything (the shell's wipe overlay and
    // wipe dialogs).
    readonly property Item topLayer: topLayer
    Item {
        id: topLayer
        objectName: "rootTopLayer"
        anchors.fill: parent
    }

    Component {
        id: loginRoute
        LoginView { context: root.context }
    }
    Component {
        id: shellRoute
        MainShell { context: root.context }
    }
    Component {
        id: errorRoute
        StoreErrorView { onRetry: rootModel.retryStoreLoad() }
    }
    Component {
        id: loadingRoute
        StoreLoadingView {}
    }
}
