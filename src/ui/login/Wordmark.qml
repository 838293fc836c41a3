import QtQuick
import Dz.Kit
import Dz.Login

// The word mark: the brand word in ink and its dot in the accent, bold at `size` points, read
// left to right whatever the screen's direction.
Row {
    id: wordmark
    objectName: "wordmark"
    property real size: 27

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Text {
        objectName: "wordmarkWord"
        text: LoginTexts.text.brandWord
        font: Theme.font(wordmark.size, Font.Bold, -0.4)
        color: Theme.oklch(0.18, 0.008, 80)
    }
    Text {
        objectName: "wordmarkDot"
        text: LoginTexts.text.brandDot
        font: Theme.font(wordmark.size, Font.Bold, -0.4)
        color: Theme.accentTint(0.56, 0.115, Theme.accentMoveMode)
    }
}
