import QtQuick
import QtQuick.Layouts
import Dz.Kit

// The design kit on one page, laid out the way screens are: RowLayout and ColumnLayout whose
// items keep to the leading edge, so that the whole page mirrors right to left like a real
// screen. Modals, drawers, sheets, the popover and a cover are shown open on small stages.
Rectangle {
    id: gallery
    color: Theme.paper
    implicitWidth: 1000
    implicitHeight: 1400

    readonly property var palette: ["paper", "surface", "surface2", "surface3", "sunken",
        "lineSoft", "line", "lineStrong", "ink", "ink2", "ink3", "ink4", "ink5", "onAccent",
        "ok", "okSoft", "warn", "warnSoft", "warnInk", "danger", "dangerSoft", "info",
        "infoSoft", "scrim"]

    // A small screen with a few rows of content, for a modal to lie over.
    component Stage: Rectangle {
        default property alias overlays: stage.data
        Layout.fillWidth: true
        implicitHeight: 210
        radius: 10
        color: Theme.paper
        border.color: Theme.line
        clip: true
        Item {
            id: stage
            anchors.fill: parent
            anchors.margins: 1
            Column {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Repeater {
                    model: 6
                    Rectangle {
                        width: parent.width * (index % 2 ? 0.6 : 0.85)
                        height: 14
                        radius: 4
                        color: Theme.surface3
                    }
                }
            }
        }
    }

    // A block of content for the stages' modals.
    component Filler: Item {
        property string text
        implicitWidth: 200
        implicitHeight: 96
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: parent.parent.text
                font: Theme.font(14, Font.DemiBold)
                color: Theme.ink
            }
            Money {
                value: 1234.5
                font: Theme.font(15, Font.Bold)
                color: Theme.ink
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 32

        ColumnLayout {
            objectName: "galleryColumnA"
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            SectionTitle { objectName: "paletteTitle"; text: "الألوان · palette" }
            FlowRow {
                objectName: "paletteRow"
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: gallery.palette
                    Rectangle {
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 6
                        color: Theme[modelData]
                        border.color: Theme.line
                    }
                }
                Rectangle { width: 30; height: 30; radius: 6; color: Theme.accentTint(0.56, 0.115, false) }
                Rectangle { width: 30; height: 30; radius: 6; color: Theme.accentTint(0.56, 0.115, true) }
            }

            SectionTitle { text: "الأيقونات · icons" }
            FlowRow {
                Layout.fillWidth: true
                spacing: 7
                Repeater {
                    model: ViewKit.iconNames.concat(["Search"])
                    Icon {
                        name: modelData
                        size: 20
                        color: index % 3 === 0 ? Theme.ink : index % 3 === 1 ? Theme.accent : Theme.ok
                    }
                }
            }

            SectionTitle { text: "الأرقام · numbers" }
            RowLayout {
                objectName: "numbersRow"
                spacing: 18
                Num { objectName: "negativeAmount"; text: "-12.5 ₪"; font: Theme.font(20, Font.DemiBold); color: Theme.ink }
                Money { value: 1234.5; font: Theme.font(20); color: Theme.ink }
                Money { value: 0; font: Theme.font(20); color: Theme.ink3 }
                Num { text: "1,250"; font: Theme.font(20); color: Theme.info }
                Num { objectName: "arabicCurrencyAmount"; text: "-12.5 د.أ"; font: Theme.font(20); color: Theme.danger }
            }
            // A column of amounts, lined up at their last digits.
            Rectangle {
                objectName: "amountColumn"
                Layout.preferredWidth: 300
                implicitHeight: amounts.implicitHeight + 16
                radius: 8
                color: Theme.surface
                border.color: Theme.lineSoft
                GridLayout {
                    id: amounts
                    anchors.fill: parent
                    anchors.margins: 8
                    columns: 2
                    rowSpacing: 2
                    Repeater {
                        model: [["بيبسي 330 مل", 12.5], ["أرز بسمتي 5 كغ", 1234.5], ["خصم", -40]]
                        Item {
                            Layout.row: index
                            Layout.column: 0
                            Layout.fillWidth: true
                            implicitHeight: 22
                            Text {
                                anchors.fill: parent
                                horizontalAlignment: Text.AlignLeft
                                verticalAlignment: Text.AlignVCenter
                                text: modelData[0]
                                font: Theme.font(13)
                                color: Theme.ink2
                            }
                        }
                    }
                    Repeater {
                        model: [12.5, 1234.5, -40]
                        Money {
                            Layout.row: index
                            Layout.column: 1
                            Layout.preferredWidth: 110
                            value: modelData
                            alignment: Text.AlignRight
                            font: Theme.font(13, Font.DemiBold)
                            color: Theme.ink
                        }
                    }
                }
            }

            SectionTitle { text: "الحالات · pills" }
            FlowRow {
                Layout.fillWidth: true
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
            PrimaryButton { Layout.fillWidth: true; title: "تأكيد الطلب"; iconName: "checkCircle" }
            RowLayout {
                objectName: "buttonsRow"
                spacing: 10
                PrimaryButton { Layout.preferredWidth: 150; title: "حفظ" }
                PrimaryButton { Layout.preferredWidth: 150; title: "طباعة"; iconName: "printer"; disabled: true }
                GhostButton { title: "إلغاء" }
                ShopMark { shop: ({ l: 0.62, c: 0.12, h: 30 }); size: 40; radius: 10 }
                ShopMark { shop: ({ l: 0.6, c: 0.1, h: 145 }); size: 40; radius: 10 }
            }

            SectionTitle { text: "الحقول · fields" }
            SearchField {
                objectName: "gallerySearch"
                Layout.fillWidth: true
                placeholder: "ابحث بالاسم أو الباركود أو الصنف…"
            }
            FramedTextField {
                Layout.fillWidth: true
                text: "بقالة النور"
                clearable: true
            }

            SectionTitle { text: "التاريخ · date picker" }
            RowLayout {
                objectName: "dateRow"
                spacing: 16
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: grid.implicitWidth + 16
                    implicitHeight: grid.implicitHeight + 16
                    radius: 12
                    color: Theme.surface
                    border.color: Theme.lineSoft
                    MonthGrid {
                        id: grid
                        objectName: "galleryMonthGrid"
                        anchors.fill: parent
                        anchors.margins: 8
                        selectedDay: "2025-03-14"
                        firstDay: "2025-03-05"
                        lastDay: "2025-04-13"
                    }
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 8
                    RowLayout {
                        spacing: 6
                        Icon { name: "calendar"; size: 15; color: Theme.ink3 }
                        Text { text: "تاريخ الطلب"; font: Theme.font(12.5, Font.DemiBold); color: Theme.ink }
                    }
                    DatePicker {
                        selectedDay: "2025-03-14"
                        firstDay: "2025-02-12"
                        lastDay: "2025-04-13"
                        accessibleName: "تاريخ الطلب"
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "galleryColumnB"
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 10

            SectionTitle { objectName: "arabicHeading"; text: "المزامنة" }
            GridLayout {
                objectName: "syncTitles"
                columns: 2
                columnSpacing: 24
                rowSpacing: 6
                Repeater {
                    model: 6
                    SyncStateTitle { code: index }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: description.implicitHeight + 28
                radius: 10
                color: Theme.surface
                border.color: Theme.lineSoft
                SyncStateDescription {
                    id: description
                    objectName: "syncDescription"
                    anchors.fill: parent
                    anchors.margins: 14
                    code: 3
                    willAutoRetry: true
                    lastSync: "09:05"
                }
            }

            SectionTitle { text: "نافذة · modal card" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: header.height + 54
                radius: 15
                color: Theme.surface
                border.color: Theme.lineSoft
                ModalHeader {
                    id: header
                    objectName: "galleryModalHeader"
                    width: parent.width
                    title: "تعديل الدفعة المرتبطة بطلب بقالة النور في رام الله"
                    subtitle: "بقالة النور — **الرصيد** 250 ₪"
                }
                Money {
                    anchors.top: header.bottom
                    anchors.topMargin: 12
                    anchors.horizontalCenter: parent.horizontalCenter
                    value: 250
                    font: Theme.font(22, Font.Bold)
                    color: Theme.ink
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                EmptyStateView {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "cart"
                    title: "السلة فارغة"
                    subtitle: "أضف منتجات من الكتالوج"
                }
                EmptyStateView {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "cloudOff"
                    title: "لا يوجد اتصال"
                    iconColor: Theme.warn
                }
            }

            SectionTitle { text: "النوافذ · modals" }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 10
                rowSpacing: 10

                Stage {
                    ModalScrim {
                        anchors.fill: parent
                        isPresented: true
                        maxWidth: 260
                        Filler { text: "بطاقة فوق غطاء معتم" }
                    }
                }
                Stage {
                    ConfirmDialog {
                        anchors.fill: parent
                        open: true
                        title: "حذف المنتج؟"
                        actionTitle: "حذف"
                    }
                }
                Stage {
                    BottomSheet {
                        objectName: "galleryBottomSheet"
                        anchors.fill: parent
                        open: true
                        Filler { text: "ورقة سفلية بارتفاع محتواها" }
                    }
                }
                Stage {
                    Rectangle {
                        id: pill
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        y: 10
                        implicitWidth: syncPill.implicitWidth
                        implicitHeight: syncPill.implicitHeight
                        radius: height / 2
                        color: "transparent"
                        Pill { id: syncPill; kind: ViewKit.Ok; dot: true; text: "متزامن" }
                    }
                    Popover {
                        objectName: "galleryPopover"
                        anchors.fill: parent
                        open: true
                        anchorItem: pill
                        Filler { implicitWidth: 190; text: "لوحة تشير إلى الزر" }
                    }
                }
                Stage {
                    CoverPresenter {
                        anchors.fill: parent
                        FullScreenPage {
                            open: true
                            Filler { text: "غطاء ملء الشاشة فوق الواجهة" }
                        }
                    }
                }
            }
        }
    }
}
