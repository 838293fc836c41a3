import QtQuick
import Dz.Kit

// The drop-down of a location chooser: one entry per option (the chosen one ticked) and, when
// asked, a rule and the destructive "مسح الاختيار". Opens under its parent item.
//
//   options: [{id, label}]   in the order shown
//   selectedId: string       the ticked option
//   clearShown: bool         the clear item; clearText its label
//   signal picked(string id) an option ("" for the clear item); the menu then closes
PopupMenu {
    id: menu
    property var options: []
    property string selectedId
    property bool clearShown: false
    property string clearText
    signal picked(string id)

    Repeater {
        model: menu.options
        PopupMenuEntry {
            required property var modelData
            objectName: menu.objectName + "_" + modelData.id
            width: menu.availableWidth
            label: modelData.label
            iconShown: modelData.id === menu.selectedId
            onClicked: {
                menu.close();
                menu.picked(modelData.id);
            }
        }
    }
    Rectangle {
        visible: menu.clearShown
        width: menu.availableWidth
        height: 1
        color: Theme.lineSoft
    }
    PopupMenuEntry {
        objectName: menu.objectName + "Clear"
        visible: menu.clearShown
        width: menu.availableWidth
        label: menu.clearText
        iconShown: true
        iconName: "x"
        iconColor: Theme.danger
        textColor: Theme.danger
        onClicked: {
            menu.close();
            menu.picked("");
        }
    }
}
