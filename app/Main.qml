import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dz.Kit

// Start-up window: the application's name and a loading indicator, laid out right to left.
ApplicationWindow {
    id: root
    width: 420
    height: 760
    visible: true
    title: appName
    color: Theme.paper
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: appName
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: true
        }
    }
}
