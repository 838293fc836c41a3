import QtQuick
import QtQuick.Layouts
import Dz.Kit
import Dz.Login

// The brand panel beside the pane on wide screens: mark and word mark at the top; the title,
// the description, the features and the workspace line at the bottom.
Rectangle {
    id: brand
    objectName: "loginBrand"
    // "مساحة عمل " and the workspace; "" for none.
    property string workspaceLine
    // {icon, text} of each feature, in order.
    property var features: []

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.accentTint(0.97, 0.018, Theme.accentMoveMode) }
        GradientStop { position: 1; color: "white" }
    }

    // The rule along the panel's leading edge: the outer edge of the screen.
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.oklch(0.91, 0.008, 80)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 48
        anchors.rightMargin: 48
        anchors.topMargin: 54
        anchors.bottomMargin: 54
        spacing: 0

        RowLayout {
            Layout.alignment: Qt.AlignLeft
            spacing: 13
            MarkTile {
                tile: 58
                glowRadius: 70
                markSize: 40
            }
            Wordmark {
                Layout.alignment: Qt.AlignVCenter
                size: 27
            }
        }

        Item { Layout.fillHeight: true }

        Text {
            objectName: "brandTitle"
            Layout.fillWidth: true
            text: LoginTexts.text.brandTitle
            font: Theme.font(38, Font.Bold)
            color: Theme.oklch(0.18, 0.008, 80)
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "brandDescription"
            Layout.topMargin: 12
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            text: LoginTexts.text.brandDescription
            font: Theme.font(15)
            color: Theme.oklch(0.50, 0.013, 80)
            wrapMode: Text.Wrap
            lineHeight: 1.15
            horizontalAlignment: Text.AlignLeft
        }

        ColumnLayout {
            Layout.topMargin: 34
            spacing: 16
            Repeater {
                model: brand.features
                delegate: RowLayout {
                    required property var modelData
                    spacing: 13
                    // The tile's size is the layout's to give: an item's own width is read by
                    // a layout only when it happens to be set before the first layout pass.
                    Rectangle {
                        objectName: "brandFeatureTile"
                        Layout.preferredWidth: 38
                        Layout.preferredHeight: 38
                        radius: 6
                        color: "white"
                        border.width: 1
                        border.color: Theme.accentTint(0.89, 0.06, Theme.accentMoveMode)
                        Icon {
                            anchors.centerIn: parent
                            name: modelData.icon
                            size: 19
                            color: Theme.accentTint(0.46, 0.10, Theme.accentMoveMode)
                        }
                    }
                    Text {
                        objectName: "brandFeature"
                        text: modelData.text
                        font: Theme.font(13.5, Font.DemiBold)
                        color: Theme.oklch(0.28, 0.01, 80)
                    }
                }
            }
        }

        Text {
            objectName: "brandWorkspace"
            visible: brand.workspaceLine !== ""
            Layout.topMargin: 40
            Layout.fillWidth: true
            text: brand.workspaceLine
            font: Theme.font(12)
            color: Theme.oklch(0.62, 0.012, 80)
            horizontalAlignment: Text.AlignLeft
        }
    }
}
