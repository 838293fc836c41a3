import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The product editor's cover. A placeholder until the editor itself is built: it covers the
// screen with the product's name and a close button, which dismisses it.
//
// QML API (CatalogGrid):
//   property bool open          the cover is shown
//   property string productId   the product being edited
//   property string title       its name
//   property string closeText   the close button's label
//   signal dismissed()          the cover closed itself
FullScreenPage {
    id: cover
    objectName: "productEditor"
    property string productId
    property string title
    property string closeText
    signal dismissed()

    Item {
        Text {
            objectName: "productEditorTitle"
            anchors.top: parent.top
            anchors.topMargin: 22
            anchors.horizontalCenter: parent.horizontalCenter
            text: cover.title
            font: Theme.font(17, Font.Bold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "productEditorClose"
            anchors.top: parent.top
            anchors.topMargin: 14
            anchors.left: parent.left
            anchors.leftMargin: 16
            implicitHeight: 40
            implicitWidth: closeLabel.implicitWidth + 16
            onClicked: cover.dismissed()
            contentItem: Text {
                id: closeLabel
                text: cover.closeText
                font: Theme.font(15)
                color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
