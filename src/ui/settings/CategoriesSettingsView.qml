import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Settings

// The categories page: a spinner while the categories load, the error or empty block, or the
// add button over the list of categories (colour dot, name, product count). A row or an add
// button opens the category editor as a sheet.
Rectangle {
    id: root
    objectName: "categoriesSettingsView"
    required property QtObject context

    color: Theme.paper

    CategoriesSettingsModel {
        id: page
        context: root.context
    }

    AccentSpinner {
        objectName: "categoriesLoading"
        visible: page.view === "loading"
        anchors.centerIn: parent
        size: 28
    }

    // The error and empty forms.
    Column {
        objectName: "categoriesStateBlock"
        visible: page.view === "failed" || page.view === "empty"
        readonly property bool failed: page.view === "failed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 14
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "box"
            size: 40
            color: parent.failed ? Theme.danger : Theme.ink3
        }
        Text {
            objectName: "categoriesStateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.failed ? SettingsTexts.text.categoriesErrorTitle
                                : SettingsTexts.text.categoriesEmptyTitle
            font: Theme.font(16, Font.Bold)
            color: Theme.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.failed ? SettingsTexts.text.categoriesErrorSubtitle
                                : SettingsTexts.text.categoriesEmptySubtitle
            font: Theme.font(13)
            color: Theme.ink3
        }
        T.AbstractButton {
            objectName: "categoriesRetry"
            visible: parent.failed
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 44
            implicitWidth: retryRow.implicitWidth + 36
            onClicked: page.retry()
            contentItem: Item {
                Row {
                    id: retryRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "refresh"; size: 16; color: Theme.ink2 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: SettingsTexts.text.retry
                        font: Theme.font(14, Font.DemiBold)
                        color: Theme.ink2
                    }
                }
            }
            background: Rectangle { radius: 8; color: Theme.surface; border.color: Theme.line }
        }
        T.AbstractButton {
            objectName: "categoriesEmptyAdd"
            visible: !parent.failed
            anchors.horizontalCenter: parent.horizontalCenter
            implicitHeight: 44
            implicitWidth: emptyAddRow.implicitWidth + 36
            onClicked: page.add()
            contentItem: Item {
                Row {
                    id: emptyAddRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "plus"; size: 16; color: Theme.onAccent }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: SettingsTexts.text.addCategory
                        font: Theme.font(14, Font.DemiBold)
                        color: Theme.onAccent
                    }
                }
            }
            background: Rectangle { radius: 8; color: Theme.accent }
        }
    }

    // The list.
    Item {
        visible: page.view === "list"
        anchors.fill: parent

        T.AbstractButton {
            id: addButton
            objectName: "addCategory"
            // At the trailing end of its header row, as the page's one action.
            readonly property bool trailsByDesign: true
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            anchors.topMargin: 14
            implicitHeight: 40
            implicitWidth: addRow.implicitWidth + 28
            onClicked: page.add()
            contentItem: Item {
                Row {
                    id: addRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "plus"; size: 16; color: Theme.onAccent }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: SettingsTexts.text.addCategory
                        font: Theme.font(13.5, Font.DemiBold)
                        color: Theme.onAccent
                    }
                }
            }
            background: Rectangle { radius: 6; color: Theme.accent }
        }

        ListView {
            id: list
            objectName: "categoryList"
            anchors.top: addButton.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 620 + 48)
            leftMargin: 24
            rightMargin: 24
            topMargin: 18
            bottomMargin: 18
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.categories
            delegate: T.AbstractButton {
                objectName: "categoryRow_" + index
                width: list.width - 48
                implicitHeight: 54
                Accessible.name: model.accessibleName
                Accessible.description: SettingsTexts.text.editHint
                onClicked: page.edit(index)
                background: Rectangle { radius: 10; color: Theme.surface; border.color: Theme.line }
                contentItem: Item {
                    Rectangle {
                        id: dot
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 26
                        height: 26
                        radius: 13
                        color: model.dotColor
                    }
                    Text {
                        objectName: "categoryName"
                        // Latin names too start at the leading edge.
                        horizontalAlignment: Text.AlignLeft
                        anchors.left: dot.right
                        anchors.leftMargin: 14
                        anchors.right: count.left
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.name
                        elide: Text.ElideRight
                        font: Theme.font(15, Font.Bold)
                        color: Theme.ink
                    }
                    Num {
                        id: count
                        objectName: "categoryCount"
                        anchors.right: chevron.left
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.count
                        font: Theme.font(12.5)
                        color: Theme.ink3
                    }
                    DirectionChevron {
                        id: chevron
                        objectName: "categoryRowChevron"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        color: Theme.ink3
                    }
                }
            }
        }
    }

    BottomSheet {
        objectName: "categorySheet"
        anchors.fill: parent
        open: page.editorOpen
        onDismissRequested: page.closeEditor()
        CategoryEditModal {
            context: root.context
            category: page.editing
            isNew: page.editingIsNew
            onDismissRequested: page.closeEditor()
        }
    }
}
