// The layout audit: what each of its rules sees in a small screen made to show it, and every
// named screen over each of its fixtures, and over the other tenants, wide and compact, right to
// left and left to right, drawn without a QML warning and found readable and in place. One test
// per screen family (part), size, direction and fixture, so that they run side by side.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/audit_sample.h"
#include "tools/screens/testing/screen_sweep.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/theme.h"

namespace dz::screens {
namespace {

// The admin screens' web views need WebEngine set up before the application object exists.
const bool kAuditWebEngineReady = (useSoftwareRendering(), true);

using audit_sample::auditOf;

// The kit's menu row with its tick moved to the trailing edge and its label's margins swapped
// to leave the tick's column there: the label's words still stand at the leading edge.
const QString kTickAtTrailingEdge = QStringLiteral(
    "PopupMenuEntry { x: 20; y: 20; width: 248; label: '%1'; iconShown: true;"
    "  Component.onCompleted: {"
    "    const tick = contentItem.children[0];"
    "    const label = contentItem.children[1];"
    "    tick.anchors.left = undefined;"
    "    tick.anchors.right = contentItem.right;"
    "    tick.anchors.rightMargin = 8;"
    "    label.anchors.leftMargin = 8;"
    "    label.anchors.rightMargin = 30; } }");

// Each rule, on a layout that breaks it and on the same layout mended.
TEST(ScreenAuditRules, SeeWhatAPersonWouldSee) {
  // Each row is a pair of QML bodies that differ only in what the rule is about, so a change in
  // the findings can be put down to that difference. A new row needs both halves: the first shows
  // that the rule sees the fault, the second that it keeps quiet once the fault is gone.
  const struct {
    // All rows run inside one test, so this text in the failure message is what tells which row
    // failed.
    const char* what;
    // The body has to break one rule and no other, since the loop wants exactly one finding.
    // Numbers are picked with the sample window in mind: a box at x 360 with width 80 ends at 440,
    // which has to lie past the window's edge, while the mended card at 190 + 200 = 390 has to lie
    // inside it. Changing the sample window's width therefore means going through these rows
    // again.
    QByteArray faulty;
    // The mend changes as little as it can. In the row of the page that clips its list short, the
    // text at y 185 is cut at 200 in both halves; only the Flickable's height goes from 260 to
    // 200. At 260 it scrolls to 600 - 260 = 340 at most, so the page shows the content down to 340
    // + 200 = 540 and the last 60 could never come into sight. At 200 everything can be scrolled
    // to, and a cut row is ordinary scrolling.
    QByteArray mended;
    // The start of the finding's text, with its colon and space, so that the whole name of the
    // rule is compared. "mirrored: " and "unmirrored: " are two rules: the first is expected of
    // rows turned round in a left-to-right window, the second of rows that stay left to right in a
    // right-to-left one.
    const char* rule;
    // Last in the struct so that a row can leave it out and be laid out right to left. There,
    // mirroring turns anchors and alignment round but leaves a plain x alone, which is why so many
    // faulty halves sit at x 0, the trailing edge, and are mended with anchors.left. The sideways
    // row follows the same thought: 600 of content in a width of 200 has its leading end at
    // contentX 600 - 200 = 400.
    Qt::LayoutDirection direction = Qt::RightToLeft;
  } cases[] = {
      {"an elided text",
       "Text { width: 60; elide: Text.ElideRight; text: 'بقالة النور الكبيرة في الخليل' }",
       "Text { width: 60; elide: Text.ElideRight; property bool mayElide: true;"
       "       text: 'بقالة النور الكبيرة في الخليل' }",
       "truncated: "},
      {"a text cut to its line count",
       "Text { width: 80; wrapMode: Text.Wrap; maximumLineCount: 1;"
       "       text: 'بقالة النور الكبيرة في الخليل' }",
       "Text { width: 80; wrapMode: Text.Wrap; maximumLineCount: 4;"
       "       text: 'بقالة النور الكبيرة في الخليل' }",
       "truncated: "},
      {"a text wider than itself",
       "Text { x: 100; width: 40; text: 'بقالة النور الكبيرة' }",
       "Text { x: 100; width: 200; text: 'بقالة النور الكبيرة' }", "overflow: "},
      {"a text its clipping box cuts",
       "Item { x: 100; width: 120; height: 8; clip: true; Text { anchors.left: parent.left; text: 'السلة' } }",
       "Item { x: 100; width: 120; height: 40; clip: true; Text { anchors.left: parent.left; text: 'السلة' } }",
       "clipped: "},
      {"a box partly outside the window",
       "Rectangle { x: 360; width: 80; height: 20; color: 'teal' }",
       "Rectangle { x: 300; width: 80; height: 20; color: 'teal' }", "outside: "},
      {"a text under an opaque box",
       "Text { x: 20; y: 20; text: 'المجموع' } Rectangle { x: 10; y: 10; width: 80; height: 40 }",
       "Rectangle { x: 10; y: 10; width: 80; height: 40 } Text { x: 20; y: 20; text: 'المجموع' }",
       "covered: "},
      {"a border under its own cells",
       "Rectangle { x: 10; y: 10; width: 200; height: 100; radius: 8; border.width: 1;"
       "  border.color: 'gray'; Rectangle { anchors.fill: parent; anchors.topMargin: 30 } }",
       "Rectangle { x: 10; y: 10; width: 200; height: 100; radius: 8; border.width: 1;"
       "  border.color: 'gray'; Rectangle { anchors.fill: parent; anchors.margins: 1;"
       "  anchors.topMargin: 30 } }",
       "covered: "},
      {"a column's narrow child at the left",
       "Column { width: 300; Text { text: 'الإعدادات' } }",
       "Column { width: 300; Text { width: parent.width; text: 'الإعدادات' } }", "leading: "},
      {"a text at the trailing edge, right to left",
       "Text { width: 300; horizontalAlignment: Text.AlignLeft; LayoutMirroring.enabled: false;"
       "       text: 'الإعدادات' }",
       "Text { width: 300; horizontalAlignment: Text.AlignLeft; text: 'الإعدادات' }", "aligned: "},
      {"a code at the trailing edge, right to left", "Text { width: 300; text: 'INV-0042' }",
       "Text { width: 300; horizontalAlignment: Text.AlignLeft; text: 'INV-0042' }", "aligned: "},
      {"an Arabic text at the trailing edge, left to right", "Text { width: 300; text: 'الإعدادات' }",
       "Text { width: 300; horizontalAlignment: Text.AlignLeft; text: 'الإعدادات' }", "aligned: ",
       Qt::LeftToRight},
      {"a title at x 0 of a full-width bar",
       "Item { width: parent.width; height: 40; Text { text: 'الطلبات' } }",
       "Item { width: parent.width; height: 40; Text { anchors.left: parent.left; text: 'الطلبات' } }",
       "leading: "},
      {"an icon and title in a row at x 0 of a full-width bar",
       "Item { width: parent.width; height: 40;"
       "  Row { Rectangle { width: 20; height: 20 } Text { text: 'الطلبات' } } }",
       "Item { width: parent.width; height: 40;"
       "  Row { anchors.left: parent.left; Rectangle { width: 20; height: 20 } Text { text: 'الطلبات' } } }",
       "leading: "},
      {"a title placed for the other direction, left to right",
       "Item { width: parent.width; height: 40; Text { x: parent.width - width; text: 'Orders' } }",
       "Item { width: parent.width; height: 40; Text { x: 0; text: 'Orders' } }", "leading: ",
       Qt::LeftToRight},
      {"swatches at the trailing edge of a Flickable wider than they are",
       "Flickable { width: parent.width; height: 40; contentWidth: swatches.width; contentHeight: 40;"
       "  Row { id: swatches; spacing: 8;"
       "    Repeater { model: 4; Rectangle { width: 24; height: 24; radius: 12; color: 'teal' } } } }",
       "Flickable { width: parent.width; height: 40; contentWidth: width; contentHeight: 40;"
       "  Row { anchors.left: parent.left; spacing: 8;"
       "    Repeater { model: 4; Rectangle { width: 24; height: 24; radius: 12; color: 'teal' } } } }",
       "leading: "},
      {"swatches nearly filling a Flickable, at its trailing edge",
       "Flickable { width: parent.width; height: 40; contentWidth: swatches.width; contentHeight: 40;"
       "  Row { id: swatches; spacing: 8;"
       "    Repeater { model: 10; Rectangle { width: 24; height: 24; radius: 12; color: 'teal' } } } }",
       "Flickable { width: parent.width; height: 40; contentWidth: width; contentHeight: 40;"
       "  Row { anchors.left: parent.left; spacing: 8;"
       "    Repeater { model: 10; Rectangle { width: 24; height: 24; radius: 12; color: 'teal' } } } }",
       "leading: "},
      {"a row kept left to right",
       "Row { anchors.left: parent.left; LayoutMirroring.enabled: false;"
       "  Rectangle { width: 20; height: 20; color: 'gray' } Text { text: 'مدفوع' }"
       "  Rectangle { width: 20; height: 20; color: 'red' } }",
       "Row { anchors.left: parent.left;"
       "  Rectangle { width: 20; height: 20; color: 'gray' } Text { text: 'مدفوع' }"
       "  Rectangle { width: 20; height: 20; color: 'red' } }",
       "unmirrored: "},
      {"a card half out of the window in a page that scrolls up and down",
       "Flickable { anchors.fill: parent; contentHeight: 600;"
       "  Rectangle { x: 300; width: 200; height: 80; color: 'teal' } }",
       "Flickable { anchors.fill: parent; contentHeight: 600;"
       "  Rectangle { x: 190; width: 200; height: 80; color: 'teal' } }",
       "outside: "},
      {"a text cut by the sides of a page that scrolls up and down",
       "Flickable { x: 100; width: 200; height: 200; contentHeight: 600;"
       "  Text { x: 175; text: 'المجموع' } }",
       "Flickable { x: 100; width: 200; height: 200; contentHeight: 600;"
       "  Text { anchors.left: parent.left; text: 'المجموع' } }",
       "clipped: "},
      {"two texts over each other",
       "Text { x: 100; y: 20; text: 'المجموع' } Text { x: 110; y: 24; text: 'الخصم' }",
       "Text { x: 100; y: 20; text: 'المجموع' } Text { x: 110; y: 60; text: 'الخصم' }",
       "overlap: "},
      {"a sideways row opened at its left end",
       "Flickable { width: 200; height: 40; contentWidth: 600; contentHeight: 40 }",
       "Flickable { width: 200; height: 40; contentWidth: 600; contentHeight: 40; contentX: 400 }",
       "leading: "},
      {"a row mirrored in a left-to-right window",
       "Row { LayoutMirroring.enabled: true; Text { text: 'a' } Text { text: 'b' } }",
       "Row { Text { text: 'a' } Text { text: 'b' } }", "mirrored: ", Qt::LeftToRight},
      {"a RowLayout kept left to right, right to left",
       "RowLayout { x: 20; width: 300; LayoutMirroring.enabled: false;"
       "  Text { text: 'السلة' } Item { Layout.fillWidth: true } Text { text: 'مسح' } }",
       "RowLayout { x: 20; width: 300;"
       "  Text { text: 'السلة' } Item { Layout.fillWidth: true } Text { text: 'مسح' } }",
       "unmirrored: "},
      {"a RowLayout forced mirrored, left to right",
       "RowLayout { x: 20; width: 300; LayoutMirroring.enabled: true;"
       "  Text { text: 'Cart' } Item { Layout.fillWidth: true } Text { text: 'Clear' } }",
       "RowLayout { x: 20; width: 300;"
       "  Text { text: 'Cart' } Item { Layout.fillWidth: true } Text { text: 'Clear' } }",
       "mirrored: ", Qt::LeftToRight},
      {"a GridLayout laid out right to left by its own direction, left to right",
       "GridLayout { x: 20; columns: 2; columnSpacing: 40; layoutDirection: Qt.RightToLeft;"
       "  Text { text: 'Name' } Text { text: 'Total' } }",
       "GridLayout { x: 20; columns: 2; columnSpacing: 40;"
       "  Text { text: 'Name' } Text { text: 'Total' } }",
       "mirrored: ", Qt::LeftToRight},
      {"a button's frame cut by a card too short for it, right to left",
       "Rectangle { x: 100; y: 20; width: 200; height: 60; clip: true; color: 'white';"
       "  Rectangle { x: 20; y: 40; width: 160; height: 40; radius: 9; border.width: 1;"
       "    border.color: 'gray' } }",
       "Rectangle { x: 100; y: 20; width: 200; height: 96; clip: true; color: 'white';"
       "  Rectangle { x: 20; y: 40; width: 160; height: 40; radius: 9; border.width: 1;"
       "    border.color: 'gray' } }",
       "clipped: "},
      {"an icon cut at the side of its card, left to right",
       "Rectangle { x: 100; y: 20; width: 200; height: 60; clip: true; color: 'white';"
       "  Icon { x: -8; y: 20; name: 'x'; size: 20 } }",
       "Rectangle { x: 100; y: 20; width: 200; height: 60; clip: true; color: 'white';"
       "  Icon { x: 12; y: 20; name: 'x'; size: 20 } }",
       "clipped: ", Qt::LeftToRight},
      {"a menu row's icon after its label, right to left",
       "Row { x: 100; spacing: 11; readonly property list<Item> leadingToTrailing: [icon, label];"
       "  Text { id: label; text: 'الإعدادات' } Rectangle { id: icon; width: 17; height: 17 } }",
       "Row { x: 100; spacing: 11; readonly property list<Item> leadingToTrailing: [icon, label];"
       "  Rectangle { id: icon; width: 17; height: 17 } Text { id: label; text: 'الإعدادات' } }",
       "order: "},
      {"a menu row's icon anchored at the trailing end, left to right",
       "Item { width: 260; height: 40; readonly property list<Item> leadingToTrailing: [icon, label];"
       "  Rectangle { id: icon; anchors.right: parent.right; width: 17; height: 17 }"
       "  Text { id: label; anchors.left: parent.left; text: 'Settings' } }",
       "Item { width: 260; height: 40; readonly property list<Item> leadingToTrailing: [icon, label];"
       "  Rectangle { id: icon; anchors.left: parent.left; width: 17; height: 17 }"
       "  Text { id: label; anchors.left: icon.right; anchors.leftMargin: 11; text: 'Settings' } }",
       "order: ", Qt::LeftToRight},
      {"a row's text cut by a page that clips its list short of the list's end",
       "Item { y: 20; width: 300; height: 200; clip: true;"
       "  Flickable { width: 300; height: 260; contentHeight: 600;"
       "    Text { y: 185; width: 300; text: 'أقل من 30 يومًا' } } }",
       "Item { y: 20; width: 300; height: 200; clip: true;"
       "  Flickable { width: 300; height: 200; contentHeight: 600;"
       "    Text { y: 185; width: 300; text: 'أقل من 30 يومًا' } } }",
       "clipped: "},
      {"a menu row's tick at its trailing edge, its label's inset swapped to match, right to left",
       kTickAtTrailingEdge.arg(QStringLiteral("فان 1")).toUtf8(),
       "PopupMenuEntry { x: 20; y: 20; width: 248; label: 'فان 1'; iconShown: true }",
       "order: "},
      {"a menu row's tick at its trailing edge, its label's inset swapped to match, left to right",
       kTickAtTrailingEdge.arg(QStringLiteral("Van 1")).toUtf8(),
       "PopupMenuEntry { x: 20; y: 20; width: 248; label: 'Van 1'; iconShown: true }",
       "order: ", Qt::LeftToRight},
      {"a list's first row under a fixed title bar, right to left",
       "Flickable { anchors.fill: parent; contentHeight: 600;"
       "  Text { x: 200; y: 10; text: 'بقالة النور' } }"
       "Text { x: 190; y: 12; text: 'الزبائن' }",
       "Flickable { anchors.fill: parent; topMargin: 40; contentHeight: 600;"
       "  Text { x: 200; y: 10; text: 'بقالة النور' } }"
       "Text { x: 190; y: 12; text: 'الزبائن' }",
       "overlap: "},
      {"a list's first row under a fixed title bar, left to right",
       "ListView { anchors.fill: parent; model: 20;"
       "  delegate: Text { x: 20; height: 30; text: 'Row ' + index } }"
       "Text { x: 10; y: 4; text: 'Customers' }",
       "ListView { anchors.fill: parent; anchors.topMargin: 40; clip: true; model: 20;"
       "  delegate: Text { x: 20; height: 30; text: 'Row ' + index } }"
       "Text { x: 10; y: 4; text: 'Customers' }",
       "overlap: ", Qt::LeftToRight},
      {"a list's first row under a fixed bar with no word of its own, right to left",
       "Flickable { anchors.fill: parent; contentHeight: 600;"
       "  Text { x: 200; y: 10; text: 'بقالة النور' } }"
       "Rectangle { width: parent.width; height: 40; color: 'white' }",
       "Flickable { anchors.fill: parent; topMargin: 40; contentHeight: 600;"
       "  Text { x: 200; y: 10; text: 'بقالة النور' } }"
       "Rectangle { width: parent.width; height: 40; color: 'white' }",
       "covered: "},
  };
  // The checks on a row are EXPECTs, so one failing row does not hide the result of those after
  // it.
  for (const auto& c : cases) {
    // The body is audited in the row's own direction. The same words can be right in one and wrong
    // in the other: an Arabic text with no alignment set lines up at the right, which is the
    // leading edge right to left and the trailing edge left to right.
    const QStringList faulty = auditOf(c.faulty, c.direction);
    // No finding means the rule missed the fault; two or more mean that the fault was reported
    // twice or that another rule took it for its own. Two texts over each other, for one, must
    // give an overlap and not a covered text besides. The findings are printed in full so that the
    // extra one can be read.
    EXPECT_EQ(faulty.size(), 1) << c.what << ":\n" << faulty.join('\n').toStdString();
    // first() may not be called on an empty list. The mended half is skipped too: its silence
    // would prove nothing about a rule that did not speak up for the faulty half.
    if (faulty.isEmpty()) continue;
    // With several findings only the first is compared here; the count above has already failed
    // the row by then.
    EXPECT_TRUE(faulty.first().startsWith(QLatin1String(c.rule)))
        << c.what << ": " << faulty.first().toStdString();
    // Audited in the same direction as the faulty half, so that the layout is the one thing that
    // changed.
    const QStringList mended = auditOf(c.mended, c.direction);
    // No finding of any rule is allowed, not just none of the row's own, so a mend that trades one
    // fault for another fails as well.
    EXPECT_TRUE(mended.isEmpty()) << c.what << ":\n" << mended.join('\n').toStdString();
  }
}

// Layouts that look like a rule's fault but are laid out so by design: none is a finding.
TEST(ScreenAuditRules, LeaveWhatIsLaidOutSoByDesign) {
  // There is no rule column because the whole audit has to stay silent. These rows hold the rules
  // back from the other side: one made stricter to catch a new fault above shows here whether it
  // now also reports sound layouts.
  const struct {
    // Names the layout in the failure message, as in the table above.
    const char* what;
    // Some bodies declare their intent with a property the audit has to respect, such as
    // alwaysRightToLeft, trailsByDesign or cropsByDesign; others must pass on their geometry
    // alone. The indented note is one of those: a 40 wide picture and 11 of spacing make an inset
    // of 51, so right to left the note stands at x 0 with a width of 300 - 51 = 249 and ends 51
    // short of the leading edge, under the name. Left to right it would start at x 51 instead.
    QByteArray body;
    // Right to left unless the row says otherwise. The rows of a fixed direction are run in the
    // opposite window: the screen that is always right to left in a left-to-right one, and the
    // calendar in a right-to-left one. In a window of their own direction they would pass without
    // the exemption being tried.
    Qt::LayoutDirection direction = Qt::RightToLeft;
  } cases[] = {
      {"a screen laid out right to left whatever the window's direction",
       "Item { anchors.fill: parent; readonly property bool alwaysRightToLeft: true;"
       "  LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true;"
       "  Column { width: 300; Text { width: parent.width; text: 'نقل كل الأصناف' } }"
       "  Item { y: 40; width: parent.width; height: 40;"
       "    Text { anchors.left: parent.left; text: 'الطلبات' } } }",
       Qt::LeftToRight},
      {"a calendar laid out left to right whatever the window's direction",
       "Item { anchors.fill: parent; readonly property bool alwaysLeftToRight: true;"
       "  LayoutMirroring.enabled: false; LayoutMirroring.childrenInherit: true;"
       "  Row { Text { text: 'سبت' } Text { text: 'أحد' } }"
       "  Text { y: 40; width: 300; horizontalAlignment: Text.AlignLeft; text: 'أيار' } }"},
      {"a price kept left to right beside its unit",
       "Row { anchors.right: parent.right; LayoutMirroring.enabled: false;"
       "  Num { text: '12.5' } Text { text: ' ₪ / كرتونة' } }"},
      {"quick amounts flowing left to right",
       "Flow { width: 300; LayoutMirroring.enabled: false;"
       "  Text { text: '\u200Eالنصف 20' } Text { text: '\u200Eكامل المبلغ 40' } }"},
      {"an amount lined up by its last digit, left to right",
       "Text { width: 300; horizontalAlignment: Text.AlignRight; text: '1,234.5 ₪' }",
       Qt::LeftToRight},
      {"an amount lined up by its first digit, right to left",
       "Text { width: 300; horizontalAlignment: Text.AlignLeft; LayoutMirroring.enabled: false;"
       "  text: '-40.00' }"},
      {"a separator inset at its leading side",
       "Item { width: parent.width; height: 40; Rectangle { anchors.left: parent.left;"
       "  anchors.leftMargin: 20; anchors.right: parent.right; height: 1; color: 'gray' } }"},
      {"a RowLayout mirrored with its window, and a number's run kept left to right in it",
       "RowLayout { x: 20; width: 300; Text { text: 'السلة' } Item { Layout.fillWidth: true }"
       "  RowLayout { LayoutMirroring.enabled: false; Num { text: '12.5' } Text { text: '₪' } } }"},
      {"a RowLayout and a GridLayout, left to right",
       "RowLayout { x: 20; width: 300; Text { text: 'Cart' } Text { text: 'Clear' } }"
       "GridLayout { y: 40; x: 20; width: 300; columns: 2; Text { text: 'Name' } Text { text: 'Total' } }",
       Qt::LeftToRight},
      {"a card half scrolled out of a list that scrolls",
       "ListView { width: 300; height: 100; clip: true; model: 10; contentY: 20;"
       "  delegate: Rectangle { width: 300; height: 44; border.width: 1; border.color: 'gray' } }"},
      {"a row of chips scrolled sideways under its fade",
       "Flickable { width: 200; height: 40; clip: true; contentWidth: 600; contentHeight: 40;"
       "  contentX: 400; Rectangle { x: 380; width: 60; height: 30; color: 'teal' } }"},
      {"a list in a card, its last row past the list's end and the card's",
       "Rectangle { x: 50; y: 20; width: 300; height: 150; clip: true; color: 'white';"
       "  ListView { y: 10; width: 300; height: 132; clip: true; model: 10;"
       "    delegate: Rectangle { width: 300; height: 44; border.width: 1; border.color: 'gray' } } }"},
      {"a note lined up under a pill at its row's trailing edge, right to left",
       "Column { x: 20; width: 120; spacing: 5;"
       "  Rectangle { width: 120; height: 24; color: 'teal' }"
       "  Text { readonly property bool trailsByDesign: true; text: 'مفتوح الآن' } }"},
      {"one corner of a rounded outline, cropped on purpose",
       "Item { x: 100; y: 100; width: 38; height: 38; clip: true;"
       "  readonly property bool cropsByDesign: true;"
       "  Rectangle { width: 76; height: 76; radius: 8; color: 'transparent'; border.width: 3 } }"},
      {"a menu row in its order, icon first, right to left",
       "RowLayout { x: 20; width: 260; spacing: 11;"
       "  readonly property list<Item> leadingToTrailing: [icon, label, check];"
       "  Rectangle { id: icon; width: 17; height: 17 }"
       "  Text { id: label; Layout.fillWidth: true; text: 'البيع' }"
       "  Rectangle { id: check; visible: false; width: 15; height: 15 } }"},
      {"a menu row in its order, icon first, left to right",
       "RowLayout { x: 20; width: 260; spacing: 11;"
       "  readonly property list<Item> leadingToTrailing: [icon, label, check];"
       "  Rectangle { id: icon; width: 17; height: 17 }"
       "  Text { id: label; Layout.fillWidth: true; text: 'Sell' }"
       "  Rectangle { id: check; width: 15; height: 15 } }",
       Qt::LeftToRight},
      {"a list scrolled under its fixed title bar",
       "Flickable { anchors.fill: parent; contentHeight: 600; contentY: 30;"
       "  Text { x: 200; y: 40; text: 'بقالة النور' } }"
       "Text { x: 190; y: 12; text: 'الزبائن' }"},
      {"a line's note indented under its name, past the picture, right to left",
       "Column { id: line; width: 300;"
       "  RowLayout { width: parent.width; spacing: 11;"
       "    Rectangle { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }"
       "    Text { Layout.fillWidth: true; text: 'مياه معدنية' } }"
       "  Text { x: line.LayoutMirroring.enabled ? 0 : 51; width: parent.width - 51;"
       "    text: 'بدون ثلج' } }"},
      {"an unticked menu row, its label past the tick's column, right to left",
       "PopupMenuEntry { x: 20; y: 20; width: 248; label: 'فان 1' }"
       "PopupMenuEntry { x: 20; y: 60; width: 248; label: 'مسح الاختيار'; iconShown: true }"},
      {"an unticked menu row, its label past the tick's column, left to right",
       "PopupMenuEntry { x: 20; y: 20; width: 248; label: 'Van 1' }"
       "PopupMenuEntry { x: 20; y: 60; width: 248; label: 'Clear'; iconShown: true }",
       Qt::LeftToRight},
      {"a menu opened from a sheet laid out right to left by design, left to right",
       "Item { anchors.fill: parent; readonly property bool alwaysRightToLeft: true;"
       "  LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true;"
       "  Rectangle { x: 200; y: 20; width: 120; height: 30; color: 'teal';"
       "    PopupMenu { id: menu; visible: true;"
       "      PopupMenuEntry { width: menu.availableWidth; label: 'فان 1'; iconShown: true }"
       "      PopupMenuEntry { width: menu.availableWidth; label: 'المستودع' } } } }",
       Qt::LeftToRight},
      {"a popover's card under the item it points at",
       "Rectangle { id: pill; x: 20; y: 10; width: 60; height: 24; color: 'teal' }"
       "Popover { anchors.fill: parent; open: true; anchorItem: pill;"
       "  Text { width: 120; text: 'المزامنة' } }"},
  };
  // As above, a failing row does not stop the rows after it.
  for (const auto& c : cases) {
    // A scrolling body is audited at the position it gives itself. In the card with a list, rows
    // of 44 fill the list's 132 exactly three times, so a fourth row would run from 10 + 132 = 142
    // to 186 in a card 150 tall: past both clips, yet reachable by scrolling and so no fault.
    const QStringList findings = auditOf(c.body, c.direction);
    // Any finding fails the row, whichever rule it comes from, and is printed after the row's
    // name.
    EXPECT_TRUE(findings.isEmpty()) << c.what << ":\n" << findings.join('\n').toStdString();
  }
}

// What lies under a presentation (a sheet, a cover, a dialog) is meant to be covered; inside it,
// the same rules hold.
TEST(ScreenAuditRules, APresentationMayCoverTheScreenButNotItself) {
  // Declared before the presentation, so it is drawn beneath it. Its word differs from the one in
  // the sheet, which lets the last check tell the two apart.
  const QByteArray under = "Text { x: 20; y: 20; text: 'المجموع' }\n";
  // Left open on purpose: the braces of the Item and of the ModalScrim are still to be closed.
  // Each use below adds what it needs inside the Item and then closes both, so whatever is added
  // is part of the presentation and not of the screen under it.
  const QByteArray sheet =
      "ModalScrim { anchors.fill: parent; isPresented: true\n"
      "  Item { implicitHeight: 120;\n"
      "    Text { anchors.left: parent.left; anchors.leftMargin: 20; y: 20; text: 'الخصم' }\n";
  // The two closing braces end the sheet with its text alone. The text under the scrim is covered,
  // and that must not count as a finding.
  EXPECT_TRUE(auditOf(under + sheet + "} }").isEmpty());
  // The added Rectangle comes after the sheet's text and so is drawn over it, opaque white by
  // default. It reaches from y 10 to 50 and to within 10 of either side, which takes in a text at
  // y 20 inset by 20 whichever way the sheet is mirrored. The first of the three closing braces is
  // the last one's sibling, not the Rectangle's, which closes itself.
  const QStringList inside =
      auditOf(under + sheet + "Rectangle { x: 10; y: 10; width: parent.width - 20; height: 40 } } }");
  // ASSERT and not EXPECT, because the lines below read the first finding. A count of one also
  // shows that the text beneath the scrim is still left out when the sheet has a fault of its own.
  ASSERT_EQ(inside.size(), 1) << inside.join('\n').toStdString();
  // The fault has to be seen by the same rule that would report it on a screen without a
  // presentation.
  EXPECT_TRUE(inside.first().startsWith(QLatin1String("covered: "))) << inside.first().toStdString();
  // The finding has to name the sheet's text. Without this check, a report about the text under
  // the scrim would pass for the right one.
  EXPECT_TRUE(inside.first().contains(QStringLiteral("الخصم"))) << inside.first().toStdString();
}

// ---- The sweeps over the named screens (tools/screens/testing/screen_sweep.h)

using sweep::Slice;

// Shared by all the instantiations below, as both test classes take a Slice. GoogleTest wants
// these names unique within an instantiation and made of letters, digits and underscores, so
// whatever tells two slices apart has to show in the name.
std::string nameOf(const ::testing::TestParamInfo<Slice>& info) { return sweep::sliceName(info.param); }

// Every named screen over each of its own fixtures, wide and compact, right to left and left to
// right; the kit's gallery, a sheet of samples laid out for its own size, at that size.
std::vector<Slice> ownFixtureSlices() {
  // Filled when GoogleTest registers the parameterised tests, before any of them runs.
  std::vector<Slice> slices;
  // Taken family by family, and not in one call for all, because the list of sizes depends on the
  // family.
  for (const sweep::Family& family : sweep::allFamilies()) {
    // Matched by name: were the family renamed without this line, the gallery would be drawn at
    // the two window sizes like the others, with no error to say so.
    const bool gallery = std::string_view(family.name) == "Kit";
    // Two sizes for a family as a rule, a single one for the gallery, which therefore gives half
    // as many slices for the same directions and fixtures.
    const QList<QSize> sizes =
        gallery ? QList<QSize>{QSize(1000, 1400)} : QList<QSize>{sweep::kWide, sweep::kCompact};
    // Only the sizes and fixtures are chosen here; the two directions come from slicesOf itself,
    // which is why otherTenantSlices has to filter by direction afterwards.
    for (const Slice& slice : sweep::slicesOf({family}, sizes, {QString()})) slices.push_back(slice);
  }
  // The order of the slices carries no meaning: each becomes a test that can be run by itself.
  return slices;
}

// Holds nothing but its parameter. It is instantiated twice, over the screens' own fixtures and
// over the short window, so a TEST_P added to it runs for the slices of both.
class ScreenAudit : public ::testing::TestWithParam<Slice> {};

// The test has no checks of its own: the slice says what to draw and the sweep reports what it
// finds, so a failure is read from the sweep's messages.
TEST_P(ScreenAudit, EveryScreenIsReadableAndInPlace) {
  // Only the audit is switched on; the options left out keep their defaults. The test for the
  // other tenants, further down, sets two more.
  sweep::sweep(GetParam(), {.audit = true});
}

// The prefix goes in front of the test's name, as in Families/ScreenAudit, and can be used to
// select this set apart from the ShortWindow one.
INSTANTIATE_TEST_SUITE_P(Families, ScreenAudit, ::testing::ValuesIn(ownFixtureSlices()), nameOf);

// Every sheet, menu, popover and modal card once more in a short window (a phone held sideways),
// right to left and left to right, over each of its own fixtures: each shows whole or scrolls its
// rows inside itself, as readable and in place as in a tall window. In three parts, side by side.
std::vector<Slice> shortWindowSlices() {
  // Gathers the slices of all three parts into one list, so that a single instantiation covers
  // them.
  std::vector<Slice> slices;
  // The bound here and the count given to the Family below have to agree. If the sheets were split
  // in four and the loop still ended at three, the last part would never be drawn and no test
  // would fail for it.
  for (int part = 0; part < 3; ++part) {
    // A family made up for this sweep: its screens come from appendSheetScreens, and the last two
    // fields say which part this is, counted from 0, and of how many.
    const sweep::Family sheets{"Sheets", sweep::appendSheetScreens, part, 3};
    // One size only, so each part gives its slices in the short window and the number of tests
    // grows with the parts, not with the sizes.
    for (const Slice& slice : sweep::slicesOf({sheets}, {sweep::kShortWindow}, {QString()})) {
      // Copied into the list, as the range it comes from ends with the loop.
      slices.push_back(slice);
    }
  }
  // The parts are told apart by the slices themselves, so their names must differ by part too, or
  // GoogleTest would refuse the duplicates.
  return slices;
}

// The same test as for the tall windows, so the short one is held to the same rules. The prefix
// has to differ from Families, since both belong to ScreenAudit.
INSTANTIATE_TEST_SUITE_P(ShortWindow, ScreenAudit, ::testing::ValuesIn(shortWindowSlices()),
                         nameOf);

// Tenants unlike the seed's, where amounts have the least room: "seeded-omr" (a currency in
// Arabic letters with a full stop of its own, three decimals and a customer in debt) and
// "seeded-long" (a currency of two words, three decimals, seven-digit prices and a debt of
// 1,234,567.891), each wide and compact, in both directions (seeded-omr wide right to left
// only). Every screen drawn over a seeded
// state, drawn over the other tenant instead, is as readable and in place as over the seed.
class AuditOtherTenant : public ::testing::TestWithParam<Slice> {};

// Run by two instantiations that share out the slices between them; the body reads from the slice
// itself which checks apply.
TEST_P(AuditOtherTenant, EverySeededScreenIsReadableAndInPlace) {
  // A reference is enough: GoogleTest keeps the parameter for as long as the test runs.
  const Slice& slice = GetParam();
  // The wide right-to-left drawings over seeded-omr are those the amount checks read too
  // (TenantAmounts): drawn once, read by both.
  const bool amountsToo = slice.size == sweep::kWide && slice.direction == Qt::RightToLeft;
  // With a null `amounts`, as for compact or left-to-right slices, the drawing is audited only.
  // `seededScreensOnly` leaves out the screens of these families that are drawn over another
  // state, such as the empty one, where a tenant's currency and prices have nothing to replace.
  // The fields have to stay in the order they are declared in, as designated initialisers demand.
  sweep::sweep(slice, {.audit = true,
                       .amounts = amountsToo ? sweep::sweptTenant(slice.fixture) : nullptr,
                       .seededScreensOnly = true});
}

// Called once with false and once with true, and the two lists share no slice. For one family
// there are 2 sizes, 2 directions and 2 tenants, so 8 slices; seeded-omr wide left to right is
// dropped, which leaves 7. With true the list holds one of them, seeded-omr wide right to left;
// with false it holds the other six.
std::vector<Slice> otherTenantSlices(bool amountsShared) {
  std::vector<Slice> slices;
  // All the combinations are asked for first and the unwanted ones dropped in the loop, since the
  // one left out depends on tenant, size and direction together.
  for (const Slice& slice : sweep::slicesOf(sweep::seededFamilies(), {sweep::kWide, sweep::kCompact},
                                            {QStringLiteral("seeded-omr"),
                                             QStringLiteral("seeded-long")})) {
    // Compared with the fixture's name as spelled in the list above; a name changed in one place
    // only would send every seeded-omr slice down the seeded-long path.
    const bool omr = slice.fixture == QLatin1String("seeded-omr");
    // The one combination that both the audit and the amount checks read. The size and direction
    // here have to match the condition in the test above, or a slice would be listed under
    // TenantAmounts without its amounts being checked.
    const bool shared = omr && slice.size == sweep::kWide && slice.direction == Qt::RightToLeft;
    // Wide, seeded-omr is drawn right to left only (for the amount checks, which read that
    // drawing anyway): left to right, seeded-long's wider amounts and currency find whatever its
    // shorter one would.
    if (omr && slice.size == sweep::kWide && !shared) continue;
    // Keeps the shared slices when they are asked for and the rest when they are not. The drop has
    // to come before this line: the wide left-to-right slice of seeded-omr is not shared either,
    // so it would otherwise land in the list for false.
    if (shared == amountsShared) slices.push_back(slice);
  }
  // Each call builds its list anew, so the two instantiations below do not depend on each other or
  // on their order.
  return slices;
}

// Takes the slices that are not shared with the amount checks. Both instantiations are needed for
// the whole sweep: selecting tests by the Families prefix alone leaves out seeded-omr wide right
// to left, which runs under TenantAmounts.
INSTANTIATE_TEST_SUITE_P(Families, AuditOtherTenant, ::testing::ValuesIn(otherTenantSlices(false)),
                         nameOf);
// Named for both sweeps they serve: `ctest -R TenantAmounts` selects them as well.
INSTANTIATE_TEST_SUITE_P(TenantAmounts, AuditOtherTenant, ::testing::ValuesIn(otherTenantSlices(true)),
                         nameOf);

}  // namespace
}  // namespace dz::screens
