import QtQuick
import Dz.Kit

// The design kit on one page: palette, icons, numbers, pills, buttons, blocks, modal parts, the
// flow row, the text field and the sync states, with fixture data.
Rectangle {
    id: gallery
    color: Theme.paper
    implicitWidth: 1000
    implicitHeight: 1400

    readonly property var palette: ["paper", "surface", "surface2", "surface3", "sunken",
        "lineSoft", "line", "lineStrong", "ink", "ink2", "ink3", "ink4", "ink5", "onAccent",
        "ok", "okSoft", "warn", "warnSoft", "warnInk", "danger", "dangerSoft", "info",
        "infoSoft", "scrim"]

    Row {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 32

        Column {
            width: (parent.width - parent.spacing) / 2
            spacing: 14

            SectionTitle { text: "الألوان · palette" }
            FlowRow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: gallery.palette
                    Rectangle {
                        implicitWidth: 34
                        implicitHeight: 34
                        radius: 6
                        color: Theme[modelData]
                        border.color: Theme.line
                    }
                }
                Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 6
                    color: Theme.accentTint(0.56, 0.115, false)
                }
                Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 6
                    color: Theme.accentTint(0.56, 0.115, true)
                }
            }

            SectionTitle { text: "الأيقونات · icons" }
            FlowRow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ViewKit.iconNames.concat(["Search"])
                    Icon {
                        name: modelData
                        size: 22
                        color: index % 3 === 0 ? Theme.ink : index % 3 === 1 ? Theme.accent : Theme.ok
                    }
                }
            }

            SectionTitle { text: "الأرقام · numbers" }
            Row {
                spacing: 18
                Num { objectName: "negativeAmount"; text: "-12.5 ₪"; font: Theme.font(20, Font.DemiBold); color: Theme.ink }
                Money { value: 1234.5; font: Theme.font(20); color: Theme.ink }
                Money { value: 0; font: Theme.font(20); color: Theme.ink3 }
                Num { text: "1,250"; font: Theme.font(20); color: Theme.info }
                Num { objectName: "arabicCurrencyAmount"; text: "-12.5 د.أ"; font: Theme.font(20); color: Theme.danger }
            }

            SectionTitle { text: "الحالات · pills" }
            FlowRow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: ["delivered", "confirmed", "pending", "cancelled", "synced", "unknown"]
                    Pill {
                        dot: index % 2 === 0
                        kind: ViewKit.orderStatusKind(modelData)
                        text: ViewKit.orderStatusText(modelData)
                    }
                }
                Pill { kind: ViewKit.Danger; dot: true; text: "متأخر" }
                Pill { kind: ViewKit.Accent; dot: true; text: ViewKit.fulfillmentModeText("van") }
                Pill { kind: ViewKit.Accent; text: ViewKit.fulfillmentModeText("delivery") }
            }

            SectionTitle { text: "الأزرار · buttons" }
            PrimaryButton { width: parent.width; title: "تأكيد الطلب"; iconName: "checkCircle" }
            Row {
                spacing: 10
                PrimaryButton { width: 160; title: "حفظ" }
                PrimaryButton { width: 160; title: "طباعة"; iconName: "printer"; disabled: true }
                GhostButton { title: "إلغاء" }
            }

            SectionTitle { text: "الزبائن · shop marks" }
            Row {
                spacing: 10
                ShopMark { shop: ({ l: 0.62, c: 0.12, h: 30 }); size: 40; radius: 10 }
                ShopMark { shop: ({ l: 0.6, c: 0.1, h: 145 }); size: 40; radius: 10 }
                ShopMark { shop: ({ l: 0.58, c: 0.09, h: 250 }); size: 40; radius: 10 }
            }

            SectionTitle { text: "حقل النص · text field" }
            Rectangle {
                width: parent.width
                height: 44
                radius: 6
                color: Theme.surface
                border.color: Theme.line
                UIKitTextField {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    text: "بقالة النور"
                }
            }
            Rectangle {
                width: parent.width
                height: 44
                radius: 6
                color: Theme.surface
                border.color: Theme.line
                UIKitTextField {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    placeholder: "ابحث عن منتج"
                }
            }
        }

        Column {
            width: (parent.width - parent.spacing) / 2
            spacing: 14

            SectionTitle { text: "المزامنة · sync states" }
            SectionTitle { objectName: "arabicHeading"; text: "المزامنة" }
            Repeater {
                model: 6
                SyncStateTitle { code: index }
            }
            Rectangle {
                width: parent.width
                height: description.implicitHeight + 28
                radius: 10
                color: Theme.surface
                border.color: Theme.lineSoft
                SyncStateDescription {
                    id: description
                    objectName: "syncDescription"
                    x: 14
                    y: 14
                    width: parent.width - 28
                    code: 3
                    willAutoRetry: true
                    lastSync: "09:05"
                }
            }

            SectionTitle { text: "نافذة · modal card" }
            Rectangle {
                width: parent.width
                height: header.height + 60
                radius: 15
                color: Theme.surface
                border.color: Theme.lineSoft
                ModalHeader {
                    id: header
                    width: parent.width
                    title: "تسجيل دفعة"
                    subtitle: "بقالة النور — **الرصيد** ٢٥٠"
                }
                Money {
                    anchors.top: header.bottom
                    anchors.topMargin: 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    value: 250
                    font: Theme.font(22, Font.Bold)
                    color: Theme.ink
                }
            }

            EmptyStateView {
                width: parent.width
                icon: "cart"
                title: "السلة فارغة"
                subtitle: "أضف منتجات من الكتالوج"
            }
            EmptyStateView {
                width: parent.width
                icon: "cloudOff"
                title: "لا يوجد اتصال"
                iconColor: Theme.warn
            }

            Item {
                width: parent.width
                height: 150
                Rectangle { anchors.fill: parent; color: Theme.surface2 }
                ModalScrim {
                    anchors.fill: parent
                    isPresented: true
                    maxWidth: 300
                    Text {
                        width: parent.width
                        padding: 16
                        text: "بطاقة فوق غطاء معتم"
                        font: Theme.font(14)
                        color: Theme.ink
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
