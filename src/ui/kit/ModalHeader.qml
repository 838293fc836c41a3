import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// The title bar of a modal card: title and optional subtitle at the leading edge, the close
// button at the trailing edge, a hairline below; 20 points at the sides, 18 above and below.
//
//   title: string           shown verbatim; a long title wraps before the close button
//   subtitle: string        optional ("" for none); inline Markdown is rendered
//   signal close()          the close button was tapped
Item {
    id: header
    property string title
    property string subtitle
    signal close()

    implicitWidth: titles.implicitWidth + closeButton.width + 8 + 40
    implicitHeight: Math.max(titles.implicitHeight, closeButton.height) + 36

    Column {
        id: titles
        objectName: "modalHeaderTitles"
        anchors.top: parent.top
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: closeButton.left
        anchors.rightMargin: 8
        spacing: 2

        Text {
            objectName: "modalHeaderTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: header.title
            textFormat: Text.PlainText
            font: Theme.font(17, Font.Bold)
            color: Theme.ink
        }
        Text {
            objectName: "modalHeaderSubtitle"
            visible: header.subtitle !== ""
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: header.subtitle
            textFormat: Text.MarkdownText
            font: Theme.font(12.5)
            color: Theme.ink3
        }
    }

    T.AbstractButton {
        id: closeButton
        objectName: "modalHeaderClose"
        anchors.top: parent.top
        anchors.topMargin: 18
        anchors.right: parent.right
        anchors.rightMargin: 20
        width: 34
        height: 34
        onClicked: header.close()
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

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }
}
