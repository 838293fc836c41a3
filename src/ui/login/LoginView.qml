import QtQuick
import Dz.Kit
import Dz.Login

// The login screen: the brand (a panel beside the pane from 800 points wide, narrowed where the
// pane would not fit beside it whole; a header above it below that) and one pane: the roster,
// the PIN pad of the picked rep, or the enrolment form.
// The pane is centred in the space left and scrolls when it is taller than that space.
Rectangle {
    id: root
    objectName: "loginView"
    // The AppContext of the window.
    required property QtObject context

    color: Theme.oklch(0.985, 0.005, 80)

    LoginViewModel {
        id: login
        context: root.context
        availableWidth: root.width
    }

    LoginBrand {
        id: brand
        visible: login.wide
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: login.brandWidth
        workspaceLine: login.workspaceLine
        features: login.features
    }
    LoginBrandCompact {
        id: compact
        visible: !login.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: implicitHeight
    }

    Flickable {
        id: paneArea
        objectName: "loginPaneArea"
        anchors.top: login.wide ? parent.top : compact.bottom
        anchors.bottom: parent.bottom
        anchors.left: login.wide ? brand.right : parent.left
        anchors.right: parent.right
        contentWidth: width
        contentHeight: Math.max(height, pane.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Loader {
            id: pane
            objectName: "loginPane"
            x: (paneArea.width - width) / 2
            y: (paneArea.contentHeight - height) / 2
            sourceComponent: login.pane === "enrollForm" ? enrollPane
                           : login.pane === "pinPad" ? pinPane
                           : rosterPane
        }
    }

    Component {
        id: rosterPane
        AgentRoster {
            reps: login.roster
            workspaceLine: login.workspaceLine
            onPick: (repId) => login.pick(repId)
            onEnroll: login.enroll()
        }
    }
    Component {
        id: pinPane
        PinPad {
            context: root.context
            repId: login.pickedRepId
            onBack: login.leavePinPad()
            onReenroll: login.reenroll()
        }
    }
    Component {
        id: enrollPane
        EnrollView {
            context: root.context
            onBack: login.closeEnrollment()
        }
    }
}
