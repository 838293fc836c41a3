import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit
import Dz.Shell

// The strip under the header while product images are missing; it takes no space when there
// is nothing to say or once the rep has closed it (for the rest of the shell's life).
Rectangle {
    id: banner
    objectName: "imageSyncBanner"
    property QtObject context

    visible: bannerModel.shown
    implicitHeight: visible ? row.implicitHeight + 14 : 0
    color: bannerModel.reachable ? Theme.paper : Qt.rgba(Theme.warn.r, Theme.warn.g, Theme.warn.b, 0.12)

    ImageSyncBannerModel {
        id: bannerModel
        context: banner.context
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 8
        Text {
            objectName: "imageSyncBannerText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            text: bannerModel.text
            font: Theme.font(12, Font.DemiBold)
            color: bannerModel.reachable ? Theme.ink3 : Theme.warn
        }
        T.AbstractButton {
            objectName: "imageSyncBannerClose"
            Accessible.role: Accessible.Button
            Accessible.name: bannerModel.closeLabel
            implicitWidth: 20
            implicitHeight: 20
            onClicked: bannerModel.dismiss()
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "x"
                    size: 11
                    weight: Font.Bold
                    color: Theme.ink3
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }
}
