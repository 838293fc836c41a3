import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dz.Kit

// The title bar of a modal card: title and optional subtitle at the leading edge, the close
// button at the trailing edge, a hairline below.
Item {
    id: header
    property string title
    property string subtitle
    signal close()

    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 36

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 18
        anchors.bottomMargin: 18

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: header.title
                textFormat: Text.PlainText
                font: Theme.font(17, Font.Bold)
                color: Theme.ink
            }
            Text {
                visible: header.subtitle !== ""
                Layout.fillWidth: true
                text: header.subtitle
                textFormat: Text.MarkdownText
                wrapMode: Text.Wrap
                font: Theme.font(12.5)
                color: Theme.ink3
            }
        }
        Item {
            Layout.fillWidth: true
        }
        T.AbstractButton {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 34
            implicitHeight: 34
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
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }
}
