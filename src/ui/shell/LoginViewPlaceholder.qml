import QtQuick
import Dz.Kit

// Stands where the login screens go until they are built: says which screen this is.
Item {
    objectName: "loginView"
    property QtObject context

    Text {
        anchors.centerIn: parent
        text: "تسجيل الدخول"
        font: Theme.font(20, Font.Bold)
        color: Theme.ink2
    }
}
