import QtQuick
import Dz.Kit

// Shown when the saved data could not be read: what happened and a button that tries again.
Item {
    id: view
    objectName: "storeErrorView"
    signal retry()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 56, 420)
        spacing: 16

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "alert"
            size: 40
            weight: Font.DemiBold
            color: Theme.danger
        }
        Text {
            objectName: "storeErrorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "تعذّر تحميل البيانات"
            font: Theme.font(16, Font.Bold)
            color: Theme.ink2
        }
        Text {
            objectName: "storeErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "حدث خطأ أثناء قراءة البيانات المحفوظة. أعد المحاولة."
            font: Theme.font(13)
            color: Theme.ink3
        }
        PrimaryButton {
            objectName: "storeErrorRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 240)
            title: "إعادة المحاولة"
            iconName: "refresh"
            height: 48
            onClicked: view.retry()
        }
    }
}
