import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The drop-down of a location chooser: one entry per option (the chosen one ticked) and, when
// asked, a rule and the destructive "مسح الاختيار". Opens under its parent item.
//
//   options: [{id, label}]   in the order shown
//   selectedId: string       the ticked option
//   clearShown: bool         the clear item; clearText its label
//   signal picked(string id) an option ("" for the clear item); the menu then closes
T.Popup {
    id: menu
    property var options: []
    property string selectedId
    property bool clearShown: false
    property string clearText
    signal picked(string id)

    y: parent ? parent.height + 4 : 0
    width: 260
    padding: 6
    // A template popup has no size of its own: as high as its rows, so the card lies under them.
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    modal: false
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
    background: Item {
        CardShadow {
            target: menuCard
            offset: 8
            blur: 20
            strength: 0.16
        }
        Rectangle {
            id: menuCard
            objectName: "popupMenuCard"
            anchors.fill: parent
            radius: 10
            color: Theme.surface
            border.color: Theme.line
            border.width: 1
        }
    }
    contentItem: Column {
        // A popup's items live outside its parent's tree: they mirror as the parent does.
        LayoutMirroring.enabled: menu.parent ? menu.parent.LayoutMirroring.enabled : false
        LayoutMirroring.childrenInherit: true
        Repeater {
            model: menu.options
            T.AbstractButton {
                required property var modelData
                objectName: menu.objectName + "_" + modelData.id
                width: menu.availableWidth
                height: 40
                Accessible.name: modelData.label
                onClicked: {
                    menu.close();
                    menu.picked(modelData.id);
                }
                contentItem: Item {
                    Icon {
                        id: tick
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: 14
                        visible: modelData.id === menu.selectedId
                        color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 30
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: modelData.label
                        font: Theme.font(14)
                        color: Theme.ink
                    }
                }
            }
        }
        Rectangle {
            visible: menu.clearShown
            width: menu.availableWidth
            height: 1
            color: Theme.lineSoft
        }
        T.AbstractButton {
            objectName: menu.objectName + "Clear"
            visible: menu.clearShown
            width: menu.availableWidth
            height: 40
            Accessible.name: menu.clearText
            onClicked: {
                menu.close();
                menu.picked("");
            }
            contentItem: Item {
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "x"
                    size: 14
                    color: Theme.danger
                }
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    text: menu.clearText
                    font: Theme.font(14)
                    color: Theme.danger
                }
            }
        }
    }
}
