import QtQuick

// What stands behind the panel of an unavailable camera: a diagonal gradient from grey 0.10 at
// the top leading corner to grey 0.12 at the bottom trailing corner. A horizontal and a
// vertical gradient, the second at half opacity over the first, add up to exactly that
// diagonal (each point takes the mean of its two positions along the edges).
Item {
    id: backdrop
    readonly property color leading: Qt.rgba(0.10, 0.10, 0.10, 1)
    readonly property color trailing: Qt.rgba(0.12, 0.12, 0.12, 1)

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: backdrop.LayoutMirroring.enabled ? backdrop.trailing : backdrop.leading }
            GradientStop { position: 1; color: backdrop.LayoutMirroring.enabled ? backdrop.leading : backdrop.trailing }
        }
    }
    Rectangle {
        anchors.fill: parent
        opacity: 0.5
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: backdrop.leading }
            GradientStop { position: 1; color: backdrop.trailing }
        }
    }
}
