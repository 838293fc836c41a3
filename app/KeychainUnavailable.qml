import QtQuick
import QtQuick.Controls
import Dz.Kit

// Shown instead of the app when no secret store answers: sign-in could not keep any rep's
// credentials, so the app says so at once rather than failing at the first enrolment.
ApplicationWindow {
    width: 1180
    height: 820
    visible: true
    title: appName
    color: Theme.paper
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 520)
        spacing: 16
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "alert"
            size: 40
            color: Theme.danger
        }
        Text {
            objectName: "keychainUnavailableTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "تعذّر الوصول إلى خزنة كلمات السر"
            font: Theme.font(16, Font.Bold)
            color: Theme.ink2
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "يحتاج التطبيق إلى خدمة الأسرار في سطح المكتب لحفظ بيانات دخول المندوبين. شغّل الخدمة ثم أعد فتح التطبيق."
            font: Theme.font(13)
            color: Theme.ink3
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: keychainError
            font: Theme.font(11)
            color: Theme.ink4
        }
    }
}
