import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Login
import Dz.Settings

// SettingsConsole: the settings console, which the main shell shows as a full-screen cover
// (FullScreenPage creates it afresh on each opening, so it always starts on "عام" with nothing
// pushed). Below 800 points wide it lists the sections and pushes the chosen page; from 800 a
// 280-point sidebar sits beside the selected page.
//
//   context: QtObject (required)  the window's AppContext; the printer page uses its printer
//   signal closeRequested()       "إغلاق" or the brand button: the owner sets its flag to false.
//                                 The brand button ("القائمة") first sets the app state's
//                                 pendingContextMenu, so the shell opens its menu once the
//                                 console has closed
//   function dismiss()            Escape on its cover: what the toolbar's leading button shows
//                                 does ("إغلاق", or back from a pushed page)
//
// The console stores nothing; each page reads and writes the app state itself.
Rectangle {
    id: root
    objectName: "settingsConsole"
    required property QtObject context
    signal closeRequested()

    function dismiss() {
        if (closeButton.visible)
            root.closeRequested();
        else
            console.back();
    }

    color: Theme.paper

    SettingsConsoleModel {
        id: console
        context: root.context
        availableWidth: root.width
    }

    // The page shown: the selected section beside the sidebar, or the pushed one.
    readonly property string pageKey: console.compact ? console.pushed : console.selected

    Rectangle {
        id: toolbar
        objectName: "settingsToolbar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: Theme.surface

        T.AbstractButton {
            id: closeButton
            objectName: "settingsClose"
            visible: console.pushed === "" || !console.compact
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
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: root.closeRequested()
        }
        T.AbstractButton {
            objectName: "settingsBack"
            visible: !closeButton.visible
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 40
            implicitHeight: 40
            Accessible.name: SettingsTexts.text.back
            contentItem: Item {
                DirectionChevron {
                    objectName: "settingsBackChevron"
                    anchors.centerIn: parent
                    back: true
                    size: 22
                    color: Theme.accent
                }
            }
            onClicked: console.back()
        }
        Text {
            objectName: "settingsTitle"
            anchors.centerIn: parent
            text: console.title
            font: Theme.font(16, Font.Bold)
            color: Theme.ink
        }
        T.AbstractButton {
            objectName: "settingsMenu"
            visible: closeButton.visible
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 40
            implicitHeight: 40
            Accessible.name: SettingsTexts.text.menu
            contentItem: Item {
                DazoruMark {
                    anchors.centerIn: parent
                    size: 26
                }
            }
            onClicked: {
                console.requestMenu();
                root.closeRequested();
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.line
        }
    }

    Item {
        id: body
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Rectangle {
            id: sidebar
            objectName: "settingsSidebar"
            visible: !console.compact
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 280
            color: Theme.sunken
            Column {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 2
                Repeater {
                    model: console.sections
                    SettingsSidebarRow {
                        objectName: "sidebarRow_" + modelData.key
                        width: parent.width
                        title: modelData.title
                        iconName: modelData.icon
                        selected: console.selected === modelData.key
                        onClicked: console.selectFromSidebar(modelData.key)
                    }
                }
            }
        }
        Rectangle {
            id: divider
            visible: !console.compact
            anchors.left: sidebar.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: Theme.line
        }

        // The compact root: one row per section.
        Column {
            objectName: "settingsSectionList"
            visible: console.compact && console.pushed === ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            Repeater {
                model: console.sections
                T.AbstractButton {
                    objectName: "sectionRow_" + modelData.key
                    width: parent.width
                    implicitHeight: 52
                    Accessible.name: modelData.title
                    contentItem: Item {
                        Row {
                            anchors.left: parent.left
                            anchors.leftMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.icon
                                size: 18
                                color: Theme.ink2
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.title
                                font: Theme.font(15)
                                color: Theme.ink
                            }
                        }
                    }
                    background: Rectangle {
                        color: Theme.surface
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 20
                            height: 1
                            color: Theme.lineSoft
                        }
                    }
                    onClicked: console.push(modelData.key)
                }
            }
        }

        Loader {
            id: page
            objectName: "settingsPage"
            active: root.pageKey !== ""
            anchors.left: console.compact ? parent.left : divider.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            sourceComponent: ({
                general: generalPage,
                printers: printersPage,
                categories: categoriesPage,
                stores: storesPage
            })[root.pageKey] || null
        }
    }

    Component {
        id: generalPage
        GeneralSettingsView { context: root.context }
    }
    Component {
        id: printersPage
        PrinterSettingsView { context: root.context }
    }
    Component {
        id: categoriesPage
        CategoriesSettingsView { context: root.context }
    }
    Component {
        id: storesPage
        StoresSettingsView { context: root.context }
    }
}
