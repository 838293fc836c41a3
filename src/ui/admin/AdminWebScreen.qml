import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Dz.Kit
import Dz.Admin

// One admin web screen: the platform page named by `page` in a web view signed in as the
// unlocked rep, with a title bar and its close button, a spinner while the page opens and a
// failure card with a retry button. Always right to left. Present it full screen (the shell's
// cover presenter); it dismisses itself only by asking.
//
//   context: QtObject       (required) the AppContext
//   page: string            (required) "purchases", "reports" or "settings"; set once
//   signal dismissed()      the close button was tapped; the presenter closes the screen
//
// ReceivingWebScreen, ReportsWebScreen and CommerceSettingsWebScreen are this screen with
// their page set.
Rectangle {
    id: root
    objectName: "adminWebScreen"
    required property QtObject context
    required property string page
    signal dismissed()

    color: Theme.paper
    // Laid out right to left whatever the tenant's direction.
    readonly property bool alwaysRightToLeft: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    AdminWebScreenModel {
        id: model
        page: root.page
        context: root.context
        onCloseRequested: root.dismissed()
    }

    Rectangle {
        id: bar
        objectName: "adminWebBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        color: Theme.surface

        Text {
            objectName: "adminWebTitle"
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 2 * (closeButton.width + 24))
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: model.title
            font: Theme.font(16, Font.DemiBold)
            color: Theme.ink
        }

        T.AbstractButton {
            id: closeButton
            objectName: "adminWebClose"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: closeLabel.implicitWidth + 16
            implicitHeight: 40
            Accessible.name: model.closeTitle
            onClicked: model.close()
            contentItem: Text {
                id: closeLabel
                text: model.closeTitle
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.font(15, Font.Normal)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.lineSoft
        }
    }

    Item {
        id: content
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        PlatformWebView {
            objectName: "adminWebView"
            anchors.fill: parent
            controller: model.web
            // Hidden, not removed, while failed: the page keeps its place, and takes no input (a
            // tap beside or on the card must not reach a page the rep cannot see).
            opacity: model.loadFailed ? 0 : 1
            enabled: !model.loadFailed
        }

        BusyIndicator {
            objectName: "adminWebSpinner"
            anchors.centerIn: parent
            visible: model.spinnerVisible
            running: visible
            Accessible.name: model.loadingText
            implicitWidth: 48
            implicitHeight: 48
        }

        Column {
            objectName: "adminWebFailure"
            anchors.centerIn: parent
            width: Math.min(parent.width, 420)
            padding: 24
            spacing: 14
            visible: model.loadFailed

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "alert"
                size: 34
                color: Theme.ink3
            }
            Text {
                objectName: "adminWebFailureTitle"
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: model.failureTitle
                font: Theme.font(15, Font.DemiBold)
                color: Theme.ink
            }
            Text {
                objectName: "adminWebFailureHint"
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: model.failureHint
                font: Theme.font(12.5, Font.Normal)
                color: Theme.ink3
            }
            T.AbstractButton {
                objectName: "adminWebRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: retryLabel.implicitWidth + 36
                implicitHeight: 40
                Accessible.name: model.retryAccessibleName
                onClicked: model.retry()
                contentItem: Text {
                    id: retryLabel
                    text: model.retryTitle
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.font(13, Font.Bold)
                    color: "white"
                }
                background: Rectangle {
                    radius: 8
                    color: Theme.accent
                }
            }
        }
    }
}
