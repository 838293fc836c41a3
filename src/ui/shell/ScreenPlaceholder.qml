import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// Stands where a screen of another family goes until that screen is built: its name, centred,
// and (for presented screens) a close button that asks the owner to clear its flag.
Rectangle {
    id: root
    // The screen's name as the rep would call it.
    property string title
    // Presented screens close; the console's screens do not.
    property bool closable: false
    signal closeRequested()

    color: Theme.surface

    Text {
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.title
        font: Theme.font(17, Font.DemiBold)
        color: Theme.ink3
    }
    T.AbstractButton {
        objectName: root.objectName + "Close"
        visible: root.closable
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 14
        implicitWidth: 34
        implicitHeight: 34
        Accessible.name: "إغلاق"
        onClicked: root.closeRequested()
        background: Rectangle {
            radius: 6
            color: Theme.sunken
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "x"
                size: 20
                color: Theme.ink3
            }
        }
    }
}
