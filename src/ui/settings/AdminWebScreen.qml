import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Settings

// Stands in for the platform's admin web screen (the store settings page) until the web view
// lands: a bar with the close button over an empty page.
//
//   path: string                 the platform page it opens ("/admin/commerce/settings")
//   signal dismissRequested()    the close button: the owner sets its flag to false
Rectangle {
    id: screen
    objectName: "adminWebScreen"
    property string path
    signal dismissRequested()

    color: Theme.surface

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        color: Theme.surface
        T.AbstractButton {
            objectName: "adminWebClose"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: closeText.implicitWidth + 16
            implicitHeight: 40
            Accessible.name: closeText.text
            contentItem: Text {
                id: closeText
                text: SettingsTexts.text.close
                font: Theme.font(16, Font.DemiBold)
                color: Theme.accent
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: screen.dismissRequested()
        }
        Text {
            anchors.centerIn: parent
            text: SettingsTexts.text.platformCardTitle
            font: Theme.font(16, Font.Bold)
            color: Theme.ink
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.line
        }
    }
}
