import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A chip that opens a menu of stock locations: the icon, the caption over the chosen value, a
// chevron, on a white outlined rounded rectangle. Decides nothing: the bar's model gives the
// value, the options and whether the clear item shows.
//
//   caption, iconName, valueText, selectedId: string
//   options: [{id, label}]
//   emphasized: bool         the icon in the accent colour (else muted)
//   clearShown: bool         the menu's "مسح الاختيار"
//   texts: the bar model's texts (hint, clear, separator)
//   signal selected(string id)   a pick; "" when cleared
T.AbstractButton {
    id: chip
    property string caption
    property string iconName
    property string valueText
    property string selectedId
    property var options: []
    property bool emphasized: false
    property bool clearShown: false
    property var texts: ({})
    signal selected(string id)

    implicitHeight: 38
    implicitWidth: row.implicitWidth + 20
    Accessible.name: caption + (texts.separator || "") + valueText
    Accessible.description: texts.hint || ""
    onClicked: menu.open()

    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.color: Theme.line
        border.width: 1
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: 14
                color: chip.emphasized ? Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                                       : Theme.ink3
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    anchors.left: parent.left  // the leading edge (anchors mirror)
                    text: chip.caption
                    font: Theme.font(10)
                    color: Theme.ink3
                }
                Text {
                    objectName: chip.objectName + "Value"
                    text: chip.valueText
                    font: Theme.font(13, Font.DemiBold)
                    color: Theme.ink
                    maximumLineCount: 1
                }
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevronDown"
                size: 12
                color: Theme.ink3
            }
        }
    }
    LocationMenu {
        id: menu
        objectName: chip.objectName + "Menu"
        options: chip.options
        selectedId: chip.selectedId
        clearShown: chip.clearShown
        clearText: chip.texts.clear || ""
        onPicked: id => chip.selected(id)
    }
}
