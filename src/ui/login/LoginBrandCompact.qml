import QtQuick
import Dz.Kit
import Dz.Login

// The brand header above the pane on narrow screens: mark and word mark, and the title on one
// line, centred; no features and no workspace.
Rectangle {
    id: header
    objectName: "loginBrandCompact"

    implicitHeight: column.implicitHeight + 40 + 22
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.accentTint(0.97, 0.018, Theme.accentMoveMode) }
        GradientStop { position: 1; color: "white" }
    }

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 10

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 11
            MarkTile {
                tile: 50
                glowRadius: 50
                markSize: 34
            }
            Wordmark {
                anchors.verticalCenter: parent.verticalCenter
                size: 24
            }
        }
        Text {
            objectName: "brandCompactTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: LoginTexts.text.brandTitleOneLine
            font: Theme.font(19, Font.Bold)
            color: Theme.oklch(0.18, 0.008, 80)
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.oklch(0.91, 0.008, 80)
    }
}
