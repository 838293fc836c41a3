// The layout audit sees what a rep sees: a label and its amount laid out the wrong way round, rows
// that no scrolling can show, a text drawn across its card's border, a control drawn over
// another, an amount whose currency stands on the wrong side of its number, whatever draws it;
// and it leaves what is laid out so by design. Each rule's measurements alone, as tables, then
// small screens that plant each fault (and mend it) in a real window.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/screens/screen_renderer.h"
#include "model/tenant_settings.h"
#include "tools/screens/testing/audit_sample.h"
#include "ui/kit/view_kit.h"
#include "ui/testing/screen_audit.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens::audit_sees_it {
namespace {

namespace rules = ui::testing::audit_rules;

// What the audit finds in a sample drawn under a tenant writing the currency the sample shows:
// the audit reads every amount against the tenant's currency, and these samples are about where
// a currency stands, not which one it is. A sample showing "ر.ع." or "درهم إماراتي" is drawn
// under a tenant writing it with three decimals, any other under the process's own.
QStringList auditOf(const QByteArray& body, Qt::LayoutDirection direction = Qt::RightToLeft) {
  // Kept so that it can be put back after the audit. The tenant is one setting for the whole
  // process, and without the restore a sample's currency would leak into the tests that run later.
  const model::TenantSettings own = model::TenantSettings::current();
  model::TenantSettings tenant = own;
  for (const char* currency : {ui::testing::kArabicCurrency, ui::testing::kLongCurrency}) {
    // The body is searched for the currency's bytes. With neither currency found, `tenant` stays
    // equal to `own` and the swap below changes nothing; with both found, the later one in the
    // list would win, so a sample should show only one.
    if (body.contains(currency)) {
      tenant.currency = currency;
      tenant.currencyDecimals = 3;
    }
  }
  // The setting comes first and the notice after it, both before the sample is drawn. Views that
  // follow the notice then read the new tenant and not the old one.
  model::TenantSettings::setCurrent(tenant);
  ui::ViewKit::instance().notifyTenantChanged();
  const QStringList findings = audit_sample::auditOf(body, direction);
  // The findings are already held as text, so putting the tenant back cannot alter them. The
  // notice has to follow here too, or views would go on showing the sample's currency.
  model::TenantSettings::setCurrent(own);
  ui::ViewKit::instance().notifyTenantChanged();
  return findings;
}

// formatMoney's shape around a number and a currency, and currencyAfterNumber's (a currency drawn
// apart from its number, in a style of its own).
#define DZ_AMOUNT(number, currency) "\u2066" number " \u2068" currency "\u2069\u2069"
// U+2066 opens a left to right isolate, so the currency stays to the right of the number even
// within Arabic text. U+2068 opens an inner isolate that takes its direction from the currency's
// own letters, and the two U+2069 close the inner and then the outer. This macro leaves out the
// number but keeps the space that parts the two.
#define DZ_CURRENCY_PART(currency) "\u2066 \u2068" currency "\u2069\u2069"

// A row may stay left to right when it holds only numbers with their units or signs. The pieces
// are read in order, and words are accepted only as the unit of a number before them. That is why
// {number, label} passes while {label, number} does not.
TEST(AuditSeesIt, ARowKeptLeftToRightIsLetOffOnlyForANumbersOwnRun) {
  using P = rules::RowPiece;
  // The first flag says the piece is a number, the second that it holds words. Both may be set, as
  // for a quick amount, and neither, as for an icon.
  const P number{true, false};
  const P label{false, true};
  const P sign{false, false};     // an icon, a sign, a Latin currency
  const P quick{true, true};      // a quick amount: a run that names itself in words
  const struct {
    const char* what;
    std::vector<P> pieces;
    bool letOff;
  } cases[] = {
      {"a Num with its unit", {number, label}, true},
      {"a Num with a currency sign", {number, sign}, true},
      {"quick amounts", {quick, quick, quick}, true},
      {"a sign, a number and its unit", {sign, number, label}, true},
      {"two amounts, each with its unit", {number, label, number, label}, true},
      {"a total row: its label before its amount", {label, number}, false},
      {"a label, an amount and its unit", {label, number, label}, false},
      {"a unit then a second word", {number, label, label}, false},
      {"words without a number", {label, sign, label}, false},
      {"nothing", {}, false},
  };
  // One number takes one unit: {number, label, number, label} passes, but {number, label, label}
  // fails on its second word. An empty row fails as well, since it has no number to excuse it.
  for (const auto& c : cases) {
    EXPECT_EQ(rules::isNumbersOwnRun(c.pieces), c.letOff) << c.what;
  }
}

TEST(AuditSeesIt, WhatNoScrollingCanShowIsMeasured) {
  // The whole area that scrolling can bring into view, in the same coordinates as the items.
  // Scrolling up and down adds nothing to its width, so a chip reaching from 290 to 350 is past
  // its side at 300.
  const QRectF reachable(0, 0, 300, 600);
  const struct {
    const char* what;
    QRectF item;
    bool past;
  } inContent[] = {
      {"a row inside the content", QRectF(0, 520, 300, 40), false},
      {"the last row, to the content's end", QRectF(0, 560, 300, 40), false},
      {"a row past the content's end", QRectF(0, 600, 300, 40), true},
      {"a row half past the content's end", QRectF(0, 580, 300, 40), true},
      {"a chip past the side of a list that scrolls up and down", QRectF(290, 40, 60, 30), true},
      {"a header above the origin", QRectF(0, -50, 300, 40), true},
      {"a rounding's worth past", QRectF(0, 560.6, 300, 40), false},
  };
  // The far edge decides: 560 + 40 = 600 ends exactly at the bound and passes, 580 + 40 = 620 is
  // past it. A row ending at 600.6 is let off as rounding, and one above the origin is past the
  // bound just like one below the end.
  for (const auto& c : inContent) {
    EXPECT_EQ(rules::pastScrollableEnd(c.item, reachable).has_value(), c.past) << c.what;
  }

  const QRectF page(0, 0, 400, 300);
  const struct {
    const char* what;
    QRectF item;
    // The parent tells two like cases apart. A row at 300 whose column starts at 100 has run off
    // the page, while a row whose parent itself starts at 300 belongs to something parked out of
    // sight on purpose.
    QRectF parent;
    bool past;
  } onPage[] = {
      {"a row past the page's end, its column running from inside", QRectF(0, 300, 100, 40),
       QRectF(0, 100, 100, 240), true},
      {"a row past the page's side", QRectF(410, 20, 60, 40), QRectF(0, 20, 470, 40), true},
      {"the last row ending at the page's end", QRectF(0, 260, 100, 40), QRectF(0, 100, 100, 200),
       false},
      {"a sheet parked below the page, its parent the page", QRectF(0, 300, 400, 200), page, false},
      {"a row of a sheet parked below the page", QRectF(0, 340, 400, 40), QRectF(0, 300, 400, 200),
       false},
      {"a badge laid outside its parent, inside the page", QRectF(90, 10, 20, 20),
       QRectF(0, 20, 80, 40), false},
      {"a row crossing the page's end (cut, not unreachable)", QRectF(0, 280, 100, 40),
       QRectF(0, 100, 100, 240), false},
  };
  // Only an item wholly beyond the page counts. The row from 280 to 320 crosses the edge at 300
  // and is left alone by this measure, as is a badge outside its parent but inside the page.
  for (const auto& c : onPage) {
    EXPECT_EQ(rules::laidPastBound(c.item, c.parent, page).has_value(), c.past) << c.what;
  }
}

TEST(AuditSeesIt, ATextAcrossItsCardsBorderAndControlsOverControlsAreMeasured) {
  // The card spans 20 to 120 across and 20 to 60 down.
  const QRectF card(20, 20, 100, 40);
  const struct {
    const char* what;
    QRectF painted;
    bool across;
  } texts[] = {
      {"a text inside its card", QRectF(30, 30, 80, 20), false},
      {"a text across the card's left edge", QRectF(-10, 30, 80, 20), true},
      {"a text across the card's bottom edge", QRectF(30, 50, 60, 20), true},
      {"a text a rounding's worth wider", QRectF(19.5, 30, 100.8, 20), false},
      {"a text beside the card, not on it", QRectF(130, 30, 40, 20), false},
  };
  // A text is across the border when it lies partly on the card and partly off it. The one from
  // 19.5 to 120.3 sticks out by half a pixel or less and is let off; the one that starts at 130
  // does not touch the card and so cannot cross its edge.
  for (const auto& c : texts) {
    EXPECT_EQ(rules::acrossCardBorder(c.painted, card).has_value(), c.across) << c.what;
  }

  // The button spans 100 to 220 across and 100 to 144 down. The case at a seam starts at 216 and
  // so overlaps it by 4 px, which is still let off.
  const QRectF button(100, 100, 120, 44);
  const struct {
    const char* what;
    QRectF other;
    bool collide;
  } controls[] = {
      {"a button half over the button", QRectF(160, 110, 120, 44), true},
      {"a button exactly over the button", button, true},
      {"a button beside the button", QRectF(230, 100, 120, 44), false},
      {"touch areas meeting at a seam", QRectF(216, 100, 120, 44), false},
      {"a row's tap area holding the button", QRectF(0, 90, 400, 64), false},
      {"a small clear button in the button", QRectF(190, 110, 24, 24), false},
      {"a button nearly as large at the button's place", QRectF(105, 100, 110, 44), true},
  };
  // Neither draws where the other lies (tap areas): what lies wholly on a larger one is held.
  const QRectF window(0, 0, 400, 300);
  // Being inside another control is not enough to be held by it; the sizes must differ clearly.
  // The 24 by 24 clear button is about a ninth of the button's area and is held, while the 110 by
  // 44 one fills over nine tenths of it and collides.
  for (const auto& c : controls) {
    EXPECT_EQ(rules::controlsCollide({button}, {c.other}, window), c.collide) << c.what;
    // The audit may meet the two controls in either order, so the answer must not depend on which
    // is given first.
    EXPECT_EQ(rules::controlsCollide({c.other}, {button}, window), c.collide)
        << c.what << " (the other way)";
  }
  // A sheet nearly as tall as the window, on the backdrop over the whole window that closes it.
  EXPECT_FALSE(rules::controlsCollide({QRectF(0, 12, 400, 288)}, {window}, window));
  // The sheet collides as soon as the area under it stops 4 px short of the window's height. Only
  // an area over the whole window counts as a backdrop, otherwise a sheet this close to it in size
  // would be let off by mistake.
  EXPECT_TRUE(rules::controlsCollide({QRectF(0, 12, 400, 288)}, {QRectF(0, 0, 400, 296)}, window));
}

TEST(AuditSeesIt, AnAmountReadsItsNumberThenItsCurrency) {
  // All strings in this table are in drawn order, left to right as the eye meets them, and not in
  // the order they are typed. A currency copied here from a label would therefore be the wrong way
  // round.
  const QString omani = QStringLiteral(".ع.ر");  // "ر.ع." as drawn whole, from the left
  const struct {
    const char* what;
    // A "|" in the drawn text stands for a wide gap between two pieces. An amount split by it is a
    // fault even though number and currency come in the right order.
    QString drawn;
    QString number;
    QString currency;
    bool fault;
  } cases[] = {
      {"a Latin currency after its number", QStringLiteral("1,234.5 ₪"), QStringLiteral("1,234.5"),
       QStringLiteral("₪"), false},
      {"an Arabic currency whole after its number", QStringLiteral("12.345 .ع.ر"),
       QStringLiteral("12.345"), omani, false},
      {"an amount in a sentence", QStringLiteral("الباقي 12.345 .ع.ر فقط"), QStringLiteral("12.345"),
       omani, false},
      {"the currency before its number", QStringLiteral(".ع.ر 12.345"), QStringLiteral("12.345"),
       omani, true},
      {"the currency's full stops moved", QStringLiteral("12.345 ع.ر."), QStringLiteral("12.345"),
       omani, true},
      {"the currency drawn far from its number", QStringLiteral("12.345|.ع.ر"),
       QStringLiteral("12.345"), omani, true},
      {"a two-word currency whole", QStringLiteral("1,234,567.891 إماراتي درهم"),
       QStringLiteral("1,234,567.891"), QStringLiteral("إماراتي درهم"), false},
      {"a two-word currency's words swapped", QStringLiteral("1,234,567.891 درهم إماراتي"),
       QStringLiteral("1,234,567.891"), QStringLiteral("إماراتي درهم"), true},
  };
  // The currency has to follow the number whole. Full stops that have moved to its other end, or
  // two words that have changed places, are faults just like a currency in front, while other
  // words before or after the amount do no harm.
  for (const auto& c : cases) {
    EXPECT_EQ(rules::amountOrderFault(c.drawn, c.number, c.currency).has_value(), c.fault) << c.what;
  }

  // A stepper (no words) lined up with its wider total's left edge stands there by design; a
  // label does not, nor anything under a wider label.
  const QRectF total(0, 0, 160, 20);
  // It shares the total's left edge at 0 but ends at 96 where the total ends at 160, so it looks
  // like something set on the wrong side of a row.
  const QRectF stepper(0, 28, 96, 32);
  // The third argument says that the wider item above is an amount, the fourth that the lower item
  // holds words. The exemption needs the first true and the second false.
  EXPECT_TRUE(rules::trailsUnderWiderAmount(stepper, total, true, false));
  EXPECT_FALSE(rules::trailsUnderWiderAmount(stepper, total, true, true));
  EXPECT_FALSE(rules::trailsUnderWiderAmount(stepper, total, false, false));
  // Here the lower item is the wider of the two, 160 against 96. The exemption is for something
  // narrower under a wider amount, so it does not apply.
  EXPECT_FALSE(rules::trailsUnderWiderAmount(QRectF(0, 28, 160, 32), QRectF(0, 0, 96, 20), true, false));
}

// A figure tile's amount (the customer's overview), its unit the currency drawn apart.
#define DZ_FIGURE(extra)                                                                     \
  "FigureText { x: 60; y: 40; width: 200; value: '1,234.5'; unit: '" DZ_CURRENCY_PART("ر.ع.") \
  "'; " extra " }"

// Moves a figure tile's unit before its number: the unit to the figure's left edge, the number
// after it.
#define DZ_FIGURE_UNIT_BEFORE_NUMBER                                                      \
  "Component.onCompleted: { const figure = children[0]; figure.children[1].x = 0;" \
  " figure.children[0].x = figure.children[1].implicitWidth }"

// Each fault planted in a small screen, found under its rule, and the same screen mended, found
// clean: the three the audit missed first.
TEST(AuditSeesIt, ReportsEachPlantedFault) {
  // Where rows overflow, the counts decide. Eight rows of 40 need 320: a content height of 200
  // leaves the last three out of reach, while on a page of 200 five rows fit exactly. In the list,
  // the extra bar at 330 ends at 370, past the 320 of content, and at 280 it ends right at 320.
  // The column that starts at 100 passes with five rows, ending at 300, and its sixth would lie
  // wholly below.
  const struct {
    const char* what;
    QByteArray faulty;
    QByteArray mended;
    const char* rule;
    // Used when a case names no direction. Several faults are planted both ways because left and
    // right change places, so a rule that holds in one direction may miss in the other.
    Qt::LayoutDirection direction = Qt::RightToLeft;
  } cases[] = {
      {"a total row kept left to right in a right-to-left window",
       "Row { x: 40; y: 20; spacing: 16; LayoutMirroring.enabled: false;"
       "  Text { text: 'المجموع' } Num { text: '1,234.5' } }",
       "Row { x: 40; y: 20; spacing: 16; Text { text: 'المجموع' } Num { text: '1,234.5' } }",
       "unmirrored: "},
      {"a total RowLayout kept left to right, its amount with its unit",
       "RowLayout { x: 20; width: 300; LayoutMirroring.enabled: false;"
       "  Text { text: 'المجموع' } Item { Layout.fillWidth: true }"
       "  Num { text: '12.5' } Text { text: ' ₪ / كرتونة' } }",
       "RowLayout { x: 20; width: 300; Text { text: 'المجموع' } Item { Layout.fillWidth: true }"
       "  RowLayout { LayoutMirroring.enabled: false; Num { text: '12.5' }"
       "    Text { text: ' ₪ / كرتونة' } } }",
       "unmirrored: "},
      {"a figure tile's currency on the wrong side of its number",
       DZ_FIGURE(DZ_FIGURE_UNIT_BEFORE_NUMBER),
       DZ_FIGURE(""), "amount: "},
      {"a figure tile's currency on the wrong side of its number, left to right",
       DZ_FIGURE(DZ_FIGURE_UNIT_BEFORE_NUMBER),
       DZ_FIGURE(""), "amount: ", Qt::LeftToRight},
      {"a styled amount's currency moved before its number",
       "StyledMoney { x: 60; y: 40; number: '12.345'; currency: 'ر.ع.';"
       "  Component.onCompleted: children[0].layoutDirection = Qt.RightToLeft }",
       "StyledMoney { x: 60; y: 40; number: '12.345'; currency: 'ر.ع.' }", "amount: "},
      {"a styled amount's currency moved away from its number",
       "StyledMoney { x: 60; y: 40; number: '12.345'; currency: 'ر.ع.';"
       "  Component.onCompleted: children[0].spacing = 40 }",
       "StyledMoney { x: 60; y: 40; number: '12.345'; currency: 'ر.ع.' }", "amount: "},
      {"rows past the end of a list that does not scroll to them",
       "Flickable { x: 50; y: 20; width: 300; height: 200; contentHeight: 200; clip: true;"
       "  Column { id: rows; width: 300;"
       "    Repeater { model: 8; Rectangle { width: 300; height: 40; color: index % 2 ? 'white' : 'beige' } } } }",
       "Flickable { x: 50; y: 20; width: 300; height: 200; contentHeight: rows.height; clip: true;"
       "  Column { id: rows; width: 300;"
       "    Repeater { model: 8; Rectangle { width: 300; height: 40; color: index % 2 ? 'white' : 'beige' } } } }",
       "unreachable: "},
      {"a list's last row past the content's end by its top margin",
       "ListView { id: list; x: 50; y: 20; width: 300; height: 200; clip: true; model: 8;"
       "  delegate: Rectangle { width: 300; height: 40; color: 'beige' }"
       "  Rectangle { parent: list.contentItem; y: 330; width: 300; height: 40; color: 'teal' } }",
       "ListView { id: list; x: 50; y: 20; width: 300; height: 200; clip: true; model: 8;"
       "  delegate: Rectangle { width: 300; height: 40; color: 'beige' }"
       "  Rectangle { parent: list.contentItem; y: 280; width: 300; height: 40; color: 'teal' } }",
       "unreachable: "},
      {"rows past the end of a page that clips and does not scroll",
       "Item { x: 50; y: 20; width: 300; height: 200; clip: true;"
       "  Column { width: 300; Repeater { model: 8; Text { width: 300; height: 40; text: 'صف ' + index } } } }",
       "Item { x: 50; y: 20; width: 300; height: 200; clip: true;"
       "  Column { width: 300; Repeater { model: 5; Text { width: 300; height: 40; text: 'صف ' + index } } } }",
       "unreachable: "},
      {"rows past the window's end, none across it",
       "Column { x: 50; y: 100; Repeater { model: 6;"
       "  Rectangle { width: 100; height: 40; color: 'teal' } } }",
       "Column { x: 50; y: 100; Repeater { model: 5;"
       "  Rectangle { width: 100; height: 40; color: 'teal' } } }",
       "unreachable: "},
      {"a text across the border of its card",
       "Rectangle { x: 150; y: 20; width: 90; height: 40; radius: 8; border.width: 1;"
       "  border.color: 'gray'; Text { anchors.left: parent.left; anchors.leftMargin: 10;"
       "  anchors.verticalCenter: parent.verticalCenter; text: 'المجموع الكلي للطلب' } }",
       "Rectangle { x: 150; y: 20; width: 200; height: 40; radius: 8; border.width: 1;"
       "  border.color: 'gray'; Text { anchors.left: parent.left; anchors.leftMargin: 10;"
       "  anchors.verticalCenter: parent.verticalCenter; text: 'المجموع الكلي للطلب' } }",
       "border: "},
      {"a text across the edge of a rounded pill, left to right",
       "Rectangle { x: 40; y: 20; width: 50; height: 24; radius: 12; color: 'beige';"
       "  Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: 'Pending payment' } }",
       "Rectangle { x: 40; y: 20; width: 140; height: 24; radius: 12; color: 'beige';"
       "  Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: 'Pending payment' } }",
       "border: ", Qt::LeftToRight},
      {"a button over a button",
       "PrimaryButton { x: 40; y: 40; width: 140 } PrimaryButton { x: 120; y: 60; width: 140 }",
       "PrimaryButton { x: 40; y: 40; width: 140 } PrimaryButton { x: 200; y: 40; width: 140 }",
       "control: "},
      {"a tap area over a field",
       "FramedTextField { x: 40; y: 40; width: 200 } MouseArea { x: 100; y: 30; width: 200; height: 40 }",
       "FramedTextField { x: 40; y: 40; width: 200 } MouseArea { x: 100; y: 130; width: 200; height: 40 }",
       "control: ", Qt::LeftToRight},
  };
  for (const auto& c : cases) {
    // This goes through the wrapper above, so a sample with an Omani or Emirati currency is
    // audited under a tenant writing that currency. Calling the shared helper directly would audit
    // its amounts against the process's own tenant.
    const QStringList faulty = auditOf(c.faulty, c.direction);
    // Other findings may stand beside the expected one. The message prints them all, so a fault
    // reported under another rule can be told from one not seen.
    EXPECT_TRUE(std::any_of(faulty.begin(), faulty.end(),
                            [&](const QString& finding) { return finding.startsWith(QLatin1String(c.rule)); }))
        << c.what << ": not found under \"" << c.rule << "\" in:\n" << faulty.join('\n').toStdString();
    const QStringList mended = auditOf(c.mended, c.direction);
    // The whole list must be empty, so the mended sample shows both that the planted rule falls
    // silent and that no other rule takes offence at the layout.
    EXPECT_TRUE(mended.isEmpty()) << c.what << ", mended:\n" << mended.join('\n').toStdString();
  }
}

// Layouts that look like one of those faults but are laid out so by design: none is a finding.
TEST(AuditSeesIt, LeavesWhatIsLaidOutSoByDesign) {
  // Each body resembles a case from the test above but carries what excuses it: a Flickable that
  // reaches its rows, a section of no height, a parent parked at the window's end, or a scrim
  // between two sets of buttons. The pair of overlapping buttons has the same places as the
  // planted one and differs only in the `overlaysByDesign` property, which is how a screen
  // declares such an overlap.
  const struct {
    const char* what;
    QByteArray body;
    Qt::LayoutDirection direction = Qt::RightToLeft;
  } cases[] = {
      {"a stepper under its wider seven-digit total, at the trailing edge",
       "Row { x: 20; y: 20; spacing: 12; Text { text: 'مياه معدنية' }"
       "  Column { spacing: 8;"
       "    Num { anchors.right: parent.right; text: '" DZ_AMOUNT("1,234,567.891", "درهم إماراتي") "' }"
       "    Rectangle { width: 96; height: 32; radius: 6; border.width: 1; border.color: 'gray';"
       "      Text { anchors.centerIn: parent; text: '3' } } } }"},
      {"a Num with its unit, kept left to right",
       "Row { x: 40; y: 20; LayoutMirroring.enabled: false;"
       "  Num { text: '12.5' } Text { text: ' ₪ / كرتونة' } }"},
      {"quick amounts flowing left to right",
       "Flow { width: 300; LayoutMirroring.enabled: false;"
       "  Text { text: '\u200Eالنصف 20' } Text { text: '\u200Eكامل المبلغ 40' } }"},
      {"a figure tile's amount, right to left", DZ_FIGURE("")},
      {"a figure tile's amount, left to right", DZ_FIGURE(""), Qt::LeftToRight},
      {"a styled amount in a two-word currency",
       "StyledMoney { x: 60; y: 40; number: '1,234,567.891'; currency: 'درهم إماراتي' }"},
      {"an amount as one text in a sentence",
       "Text { x: 40; y: 40; text: 'الباقي " DZ_AMOUNT("12.345", "ر.ع.") "' }"},
      {"an amount in bold in a sentence of styled text",
       "Text { x: 40; y: 40; textFormat: Text.StyledText;"
       "  text: 'الباقي: <b>" DZ_AMOUNT("12.345", "ر.ع.") "</b>' }"},
      {"a list scrolled to its end",
       "ListView { x: 50; y: 20; width: 300; height: 200; clip: true; model: 12;"
       "  Component.onCompleted: positionViewAtEnd();"
       "  delegate: Rectangle { width: 300; height: 40; color: 'beige' } }"},
      {"a page that scrolls, its rows past the window",
       "Flickable { anchors.fill: parent; contentHeight: rows.height;"
       "  Column { id: rows; width: 400; Repeater { model: 20;"
       "    Rectangle { width: 400; height: 40; color: 'teal' } } } }"},
      {"a folded section",
       "Column { x: 40; y: 20; width: 300;"
       "  Text { width: 300; text: 'التفاصيل' }"
       "  Item { width: 300; height: 0; clip: true;"
       "    Column { width: 300; Repeater { model: 3; Text { width: 300; height: 30; text: 'سطر' } } } } }"},
      {"a sheet parked below the window",
       "Rectangle { y: parent.height; width: parent.width; height: 200; color: 'white';"
       "  Column { width: parent.width; Repeater { model: 3;"
       "    Text { width: parent.width; height: 30; text: 'سطر' } } } }"},
      {"a row's tap area holding its button",
       "MouseArea { x: 20; y: 20; width: 360; height: 64 }"
       "PrimaryButton { x: 40; y: 30; width: 100; height: 40 }"},
      {"a control over another by design",
       "PrimaryButton { x: 40; y: 40; width: 140 }"
       "PrimaryButton { x: 120; y: 60; width: 140; readonly property bool overlaysByDesign: true }"},
      {"a dialog's buttons over the screen's",
       "PrimaryButton { x: 40; y: 40; width: 140 }"
       "ModalScrim { anchors.fill: parent; isPresented: true;"
       "  Item { implicitHeight: 120; PrimaryButton { anchors.left: parent.left;"
       "    anchors.leftMargin: 20; y: 20; width: 140 } } }"},
      {"a text inside its card",
       "Rectangle { x: 150; y: 20; width: 200; height: 40; radius: 8; border.width: 1;"
       "  border.color: 'gray'; Text { anchors.left: parent.left; anchors.leftMargin: 10;"
       "  anchors.verticalCenter: parent.verticalCenter; text: 'المجموع الكلي للطلب' } }"},
  };
  // There is no mended twin here, so a failure means a rule has grown too eager. Loosening that
  // rule can in turn let a planted fault through, so both tests should be run after a change.
  for (const auto& c : cases) {
    const QStringList findings = auditOf(c.body, c.direction);
    EXPECT_TRUE(findings.isEmpty()) << c.what << ":\n" << findings.join('\n').toStdString();
  }
}

// Rows that a clip above their list hides, where scrolling cannot bring them in: each side of a
// row against the clip, scrolling moving the row as far as the lists between them reach.
TEST(AuditSeesClippedRows, WhatAClipAboveAListHidesIsMeasured) {
  using Reach = rules::ScrollReach;
  // The page shows 0 to 200 while the list below it is 300 tall, so its last 100 px lie under the
  // clip. The same two rectangles are the defaults in the table.
  const QRectF page(0, 0, 400, 200);
  const QRectF list(0, 0, 400, 300);
  const struct {
    const char* what;
    QRectF item;
    // How far scrolling can still move the row, one number for each way. As the cases use them,
    // the first moves it left, the third up and the fourth down. An empty value means that no
    // scrolling is possible.
    Reach reach;
    bool hidden;
    // Only the sheet and the folded section set their own list and clip. There the list lies
    // wholly outside the clip or the clip has no height, so the whole list is out of sight on
    // purpose and its rows are not reported.
    QRectF list = QRectF(0, 0, 400, 300);
    QRectF clip = QRectF(0, 0, 400, 200);
  } cases[] = {
      {"a row inside the page, the list not scrolling", QRectF(0, 100, 400, 50), {}, false},
      {"a row wholly past the page's end, the list not scrolling", QRectF(0, 250, 400, 50), {},
       true},
      {"a row across the page's end, the list not scrolling", QRectF(0, 180, 400, 50), {}, true},
      {"a rounding's worth past the page's end", QRectF(0, 150.6, 400, 50), {}, false},
      {"a row past the page's end, the list scrolling it in", QRectF(0, 250, 400, 50),
       {0, 0, 100, 0}, false},
      {"the last row of a list that scrolls, the page cutting its viewport",
       QRectF(0, 550, 400, 50), {0, 0, 300, 0}, true},
      {"a row above the page, the list scrolled past it", QRectF(0, -80, 400, 40), {0, 0, 0, 100},
       false},
      {"a row above the page, the list at its start", QRectF(0, -80, 400, 40), {}, true},
      {"a chip past the page's side, the row of chips scrolling sideways",
       QRectF(380, 10, 60, 30), {50, 0, 0, 0}, false},
      {"a chip past the page's side, the list scrolling only up and down",
       QRectF(380, 10, 60, 30), {0, 0, 100, 0}, true},
      {"a row of a list in a sheet parked below the window", QRectF(0, 320, 400, 40), {}, false,
       QRectF(0, 300, 400, 300), QRectF(0, 0, 400, 300)},
      {"a row of a list in a folded section", QRectF(0, 120, 400, 40), {}, false,
       QRectF(0, 100, 400, 300), QRectF(0, 100, 400, 0)},
  };
  // What scrolling can cover is taken from what sticks out. A row ending at 300 is 100 past the
  // clip at 200, and a reach of 100 brings it in. A row ending at 600 is 400 past, so a reach of
  // 300 still leaves 100 hidden. Reach along one axis does not help the other: a chip 40 past the
  // right side stays hidden when the list only moves up and down.
  for (const auto& c : cases) {
    EXPECT_EQ(rules::hiddenByClip(c.item, c.list, c.clip, c.reach).has_value(), c.hidden) << c.what;
  }
  // The finding names each side that stays hidden.
  const auto both = rules::hiddenByClip(QRectF(380, 250, 60, 50), list, page, {});
  // The text is read through the optional next, so the test stops here when it is empty.
  ASSERT_TRUE(both.has_value());
  // The item ends 40 past the right side and 100 past the bottom, with no scrolling to help. Both
  // sides have to be named, right before bottom.
  EXPECT_TRUE(both->contains(QStringLiteral("right, bottom"))) << both->toStdString();
}

// A list on a page (`page`: its type and anything more it sets) that clips at 200 px; `list` gives
// the list's height and rows.
#define DZ_CLIPPED_LIST(page, list)                                                         \
  page " x: 20; y: 20; width: 160; height: 200; clip: true;"                                \
  "  ListView { objectName: 'clippedList'; width: 160; " list ";"                           \
  "    delegate: Rectangle { width: 160; height: 50; color: index % 2 ? 'white' : 'beige';" \
  "      Text { anchors.centerIn: parent; text: 'صف ' + index } } } }"

// The list its page clips is found, the list that fits its page beside it is not.
TEST(AuditSeesClippedRows, FindsTheListItsPageClipsAndNotTheOneThatFits) {
  // Both pages are 200 tall and clip. Six rows of 50 need 300, so the last two are cut off in the
  // first, while four rows fill the second exactly. Having both in one window shows that a finding
  // sticks to its own list.
  const QStringList findings = auditOf(
      DZ_CLIPPED_LIST("Item {", "height: 300; model: 6")
      "Item { x: 220; y: 20; width: 160; height: 200; clip: true;"
      "  ListView { objectName: 'fittingList'; width: 160; height: 200; model: 4;"
      "    delegate: Rectangle { width: 160; height: 50; color: 'beige';"
      "      Text { anchors.centerIn: parent; text: 'صف ' + index } } } }");
  // The name is matched with the slash that follows it in the finding's path, so the list is seen
  // as a step on the way to the row and not by chance in some other text.
  EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const QString& finding) {
    return finding.startsWith(QLatin1String("unreachable: ")) &&
           finding.contains(QLatin1String("clippedList/"));
  })) << findings.join('\n').toStdString();
  // This loop would pass on an empty list, so it means something only together with the check
  // above: at least one finding, and none that is about another item.
  for (const QString& finding : findings) {
    EXPECT_TRUE(finding.contains(QLatin1String("clippedList/"))) << finding.toStdString();
  }
}

// Rows a clip above their list hides, planted; then the same screen mended (the list scrolls, or
// the page does, or it has room), found clean.
TEST(AuditSeesClippedRows, ReportsRowsNoScrollingBringsIntoTheClip) {
  // Some faulty lists do scroll, but not far enough. A list 250 tall with six rows of 50 can move
  // by 50, which brings its last row to 200 to 250, still under a page that ends at 200. With a
  // bottom margin of 30 the last row of the long list stops at 220, and 20 of it stay hidden; a
  // margin of 50 lifts it to exactly 200.
  const struct {
    const char* what;
    // In the samples with 40 rows, the last ones need not exist as items when the audit looks. The
    // fault has to follow from the length of the content, not just from the rows that are there.
    // The larger cacheBuffer in the six-row sample asks the list to make its rows ahead, so both
    // situations are covered.
    QByteArray faulty;
    // The mends differ on purpose: the page scrolls, the list gets the page's height and scrolls
    // by itself, or the page gets more room. Each of them alone has to be enough to silence the
    // rule.
    QByteArray mended;
  } cases[] = {
      {"a list that does not scroll, its page made to scroll",
       DZ_CLIPPED_LIST("Item {", "height: 300; model: 6"),
       DZ_CLIPPED_LIST("Flickable { contentHeight: 300;", "height: 300; model: 6")},
      {"a list that does not scroll, made to scroll within its page",
       DZ_CLIPPED_LIST("Item {", "height: 300; model: 6"),
       DZ_CLIPPED_LIST("Item {", "height: 200; model: 6")},
      {"a list that does not scroll, its page given room",
       DZ_CLIPPED_LIST("Item {", "height: 300; model: 6"),
       "Item { x: 20; y: 0; width: 160; height: 300; clip: true;"
       "  ListView { width: 160; height: 300; model: 6;"
       "    delegate: Rectangle { width: 160; height: 50; color: 'beige' } } }"},
      {"a list scrolling its content, its viewport cut by its page",
       DZ_CLIPPED_LIST("Item {", "height: 250; cacheBuffer: 400; model: 6"),
       DZ_CLIPPED_LIST("Item {", "height: 200; cacheBuffer: 400; model: 6")},
      {"a long list, its last rows not made yet, its viewport cut by its page",
       DZ_CLIPPED_LIST("Item {", "height: 250; model: 40"),
       DZ_CLIPPED_LIST("Item {", "height: 200; model: 40")},
      {"a long list whose bottom margin its page cuts away, its last row above it only when the "
       "margin is as tall as the cut",
       DZ_CLIPPED_LIST("Item {", "height: 250; model: 40; bottomMargin: 30"),
       DZ_CLIPPED_LIST("Item {", "height: 250; model: 40; bottomMargin: 50")},
      {"a list in a page that scrolls only sideways",
       "Flickable { x: 20; y: 20; width: 160; height: 200; clip: true; contentWidth: 320;"
       "  contentHeight: 200; contentX: 160; flickableDirection: Flickable.HorizontalFlick;"
       "  ListView { width: 320; height: 300; model: 6;"
       "    delegate: Rectangle { width: 320; height: 50; color: 'beige' } } }",
       "Flickable { x: 20; y: 20; width: 160; height: 200; clip: true; contentWidth: 320;"
       "  contentHeight: 300; contentX: 160;"
       "  flickableDirection: Flickable.HorizontalAndVerticalFlick;"
       "  ListView { width: 320; height: 300; model: 6;"
       "    delegate: Rectangle { width: 320; height: 50; color: 'beige' } } }"},
      {"a list past the window's end, not scrolling",
       "ListView { x: 20; y: 120; width: 160; height: 300; model: 6;"
       "  delegate: Rectangle { width: 160; height: 50; color: 'beige' } }",
       "ListView { x: 20; y: 120; width: 160; height: 180; model: 6;"
       "  delegate: Rectangle { width: 160; height: 50; color: 'beige' } }"},
      // The sheet scrolls what its content asks for; a content that asks for less than it lays
      // out leaves its last rows where no scrolling reaches.
      {"a list under its heading in a sheet of a fixed height, its content asking for less",
       "BottomSheet { anchors.fill: parent; open: true; sheetHeight: 200;"
       "  Item { implicitHeight: 200; Text { width: 400; height: 60; text: 'العنوان' }"
       "  ListView { y: 60; width: 400; height: 300; model: 6;"
       "    delegate: Rectangle { width: 400; height: 50; color: 'beige' } } } }",
       "BottomSheet { anchors.fill: parent; open: true; sheetHeight: 200;"
       "  Column { Text { width: 400; height: 60; text: 'العنوان' }"
       "  ListView { width: 400; height: parent.height - 60; model: 6;"
       "    delegate: Rectangle { width: 400; height: 50; color: 'beige' } } } }"},
      {"a column on a page that clips it",
       "Item { x: 20; y: 20; width: 160; height: 200; clip: true;"
       "  Column { Repeater { model: 6;"
       "    Rectangle { width: 160; height: 50; color: 'beige' } } } }",
       "Flickable { x: 20; y: 20; width: 160; height: 200; clip: true; contentHeight: 300;"
       "  Column { Repeater { model: 6;"
       "    Rectangle { width: 160; height: 50; color: 'beige' } } } }"},
  };
  // No direction is given, so these run right to left by the wrapper's default. Hiding rows at the
  // bottom does not depend on the side a text starts from.
  for (const auto& c : cases) {
    const QStringList faulty = auditOf(c.faulty);
    EXPECT_TRUE(std::any_of(faulty.begin(), faulty.end(),
                            [](const QString& finding) {
                              // The expected rule is fixed here, where the earlier tables carry it
                              // per case, because each fault in this table is a row out of reach.
                              return finding.startsWith(QLatin1String("unreachable: "));
                            }))
        << c.what << ": not found in:\n" << faulty.join('\n').toStdString();
    const QStringList mended = auditOf(c.mended);
    // The rule could be silenced by a mend that breaks something else, such as a text pushed
    // across an edge, so an empty list is asked for and not merely one without "unreachable: ".
    EXPECT_TRUE(mended.isEmpty()) << c.what << ", mended:\n" << mended.join('\n').toStdString();
  }
}

// Lists a clip hides on purpose, or holds whole out of sight: none is a finding.
TEST(AuditSeesClippedRows, LeavesListsHiddenWholeOrCroppedByDesign) {
  // The preview has the same sizes as a planted fault, a list of 300 in a page of 200, and is let
  // off only by `cropsByDesign` on the item that clips. The other two need no such mark, because
  // their lists are out of sight as a whole.
  const struct {
    const char* what;
    QByteArray body;
  } cases[] = {
      {"a sheet parked below the window, holding a list",
       "Rectangle { y: parent.height; width: parent.width; height: 300; color: 'white';"
       "  ListView { width: 400; height: 300; model: 6;"
       "    delegate: Rectangle { width: 400; height: 50; color: 'beige' } } }"},
      {"a folded section holding a list",
       "Item { x: 20; y: 20; width: 160; height: 0; clip: true;"
       "  ListView { width: 160; height: 300; model: 6;"
       "    delegate: Rectangle { width: 160; height: 50; color: 'beige' } } }"},
      {"a preview that shows the first rows of its list by design",
       "Item { x: 20; y: 20; width: 160; height: 200; clip: true;"
       "  readonly property bool cropsByDesign: true;"
       "  ListView { width: 160; height: 300; model: 6;"
       "    delegate: Rectangle { width: 160; height: 50; color: 'beige' } } }"},
  };
  // A finding here would mean that the exemption for wholly hidden lists, or the mark on the
  // preview, is no longer honoured.
  for (const auto& c : cases) {
    const QStringList findings = auditOf(c.body);
    EXPECT_TRUE(findings.isEmpty()) << c.what << ":\n" << findings.join('\n').toStdString();
  }
}

#undef DZ_CLIPPED_LIST

// A control laid on another that draws itself where it lies is over it, whichever is the larger:
// the rep sees one button on the other. One laid on a tap area that draws nothing there (a row
// that opens when tapped), or on a backdrop over the whole window, is held by it.
TEST(AuditSeesButtonOnButton, AControlOnOneThatDrawsItselfThereIsOverItWhicheverIsLarger) {
  const QRectF window(0, 0, 400, 300);
  // It spans 40 to 340 across and 100 to 146 down. The close button, 300 to 334 by 106 to 140,
  // therefore lies wholly inside it, and by size alone it would be taken as held.
  const QRectF confirm(40, 100, 300, 46);
  const QRectF close(300, 106, 34, 34);  // on the confirm button's end
  const struct {
    const char* what;
    // The flag beside the rectangle says whether the control draws itself where the other one
    // lies. It is what separates the close button on a filled button, a collision, from the same
    // rectangles on a plain tap area.
    rules::ControlArea larger;
    rules::ControlArea smaller;
    bool collide;
  } cases[] = {
      {"a close button on a filled button", {confirm, true}, {close, true}, true},
      {"a tap area that shows nothing on a filled button", {confirm, true}, {close, false}, true},
      {"a close button on a row's tap area", {confirm, false}, {close, true}, false},
      {"a close button on a row button drawing its label elsewhere", {confirm, false},
       {close, true}, false},
      {"a close button half on a filled button", {confirm, true},
       {QRectF(330, 106, 34, 34), true}, true},
      {"a close button beside a filled button", {confirm, true}, {QRectF(346, 106, 34, 34), true},
       false},
      {"a close button on the filled button's edge by a rounding", {confirm, true},
       {QRectF(338.5, 106, 34, 34), true}, false},
      {"a sheet's button on the scrim that dims the whole window", {window, true},
       {QRectF(40, 200, 320, 46), true}, false},
      {"a button as large as a tap area at its place", {confirm, false},
       {QRectF(44, 100, 292, 46), true}, true},
  };
  // The filled button ends at 340. A close button that starts at 338.5 overlaps it by 1.5 and is
  // let off, one at 330 overlaps by 10 and collides, and one at 346 does not touch it. The scrim
  // draws itself and still holds the sheet's button, because it covers the whole window. In the
  // last case nothing is drawn below, but 292 of 300 px in width makes the two rivals for one
  // place.
  for (const auto& c : cases) {
    EXPECT_EQ(rules::controlsCollide(c.larger, c.smaller, window), c.collide) << c.what;
    // The larger control may come second in the audit's walk through the window, so swapping the
    // two must give the same answer, flags included.
    EXPECT_EQ(rules::controlsCollide(c.smaller, c.larger, window), c.collide)
        << c.what << " (the other way)";
  }
}

// The kit's close button (the modal header's: an "x" on `sunken`, 34 by 34) at `x`, 6 below `y`.
#define DZ_CLOSE_BUTTON(x, y)                                                           \
  "T.AbstractButton { objectName: 'closeButton'; x: " x "; y: " y " + 6;"              \
  "  width: 34; height: 34;"                                                             \
  "  contentItem: Item { Icon { anchors.centerIn: parent; name: 'x'; size: 20;"          \
  "    color: Theme.ink3 } }"                                                            \
  "  background: Rectangle { radius: 6; color: Theme.sunken } }"

// A close button planted on the end of a filled confirm button, in either direction and whichever
// is drawn first, and the other ways one control lies on another that draws itself, each found
// under "control"; the same screens mended (the close button beside the confirm button) found
// clean, and a button on a tap area or on a row that draws nothing beneath it left alone.
TEST(AuditSeesButtonOnButton, FindsACloseButtonPlantedOnAFilledButton) {
  // Kept as a QByteArray so that the samples can join it with the close button's text on either
  // side. The order matters: of two siblings, the later one is drawn on top, and one case turns
  // them round to cover that. The object name is what the finding is searched for further down.
  const QByteArray confirm =
      "PrimaryButton { objectName: 'confirmButton'; x: 40; y: 100; width: 300;"
      "  title: 'تأكيد الطلب' }";
  const struct {
    const char* what;
    // The close button planted at 300 covers 300 to 334, inside the confirm button's 40 to 340.
    // The mended one at 350 leaves a gap of 10. The ghost button, which reaches from 20 to 380, is
    // mended by starting it at 120, past the small button's end at 110.
    QByteArray faulty;
    QByteArray mended;
    Qt::LayoutDirection direction = Qt::RightToLeft;
  } cases[] = {
      {"a close button on the end of a filled button", confirm + DZ_CLOSE_BUTTON("300", "100"),
       confirm + DZ_CLOSE_BUTTON("350", "100")},
      {"a close button on the end of a filled button, left to right",
       confirm + DZ_CLOSE_BUTTON("300", "100"), confirm + DZ_CLOSE_BUTTON("350", "100"),
       Qt::LeftToRight},
      {"a close button drawn under a filled button's end", DZ_CLOSE_BUTTON("300", "100") + confirm,
       DZ_CLOSE_BUTTON("350", "100") + confirm},
      {"a small filled button on an outlined button",
       "GhostButton { x: 20; y: 100; width: 360; title: 'إلغاء' }"
       "PrimaryButton { x: 30; y: 104; width: 80; height: 38; title: 'حفظ' }",
       "GhostButton { x: 120; y: 100; width: 260; title: 'إلغاء' }"
       "PrimaryButton { x: 30; y: 104; width: 80; height: 38; title: 'حفظ' }"},
      {"a tap area that shows nothing on a filled button's label",
       confirm + "MouseArea { x: 150; y: 104; width: 80; height: 38 }",
       confirm + "MouseArea { x: 150; y: 164; width: 80; height: 38 }"},
  };
  // Shared by the cases because they all expect the same rule, whichever control is the larger or
  // is drawn first.
  const auto found = [](const QStringList& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const QString& finding) {
      return finding.startsWith(QLatin1String("control: "));
    });
  };
  for (const auto& c : cases) {
    const QStringList faulty = auditOf(c.faulty, c.direction);
    // A finding under "control: " is enough here. Which control is named over which is checked
    // once, after the loop.
    EXPECT_TRUE(found(faulty)) << c.what << ": not found in:\n" << faulty.join('\n').toStdString();
    const QStringList mended = auditOf(c.mended, c.direction);
    EXPECT_TRUE(mended.isEmpty()) << c.what << ", mended:\n" << mended.join('\n').toStdString();
  }
  // The finding names the close button drawn over the confirm button.
  const QStringList named = auditOf(confirm + DZ_CLOSE_BUTTON("300", "100"));
  // All four parts must stand in one finding. They are looked for separately, so the names are
  // pinned but not the order of the words between them.
  EXPECT_TRUE(std::any_of(named.begin(), named.end(), [](const QString& finding) {
    return finding.startsWith(QLatin1String("control: ")) &&
           finding.contains(QLatin1String("#closeButton")) &&
           finding.contains(QLatin1String("drawn over")) &&
           finding.contains(QLatin1String("#confirmButton"));
  })) << named.join('\n').toStdString();

  // In both bodies the close button lies wholly inside a row that spans 20 to 380 across and 90 to
  // 154 down. The first row draws nothing at all, and the second only a label away from the close
  // button, so neither draws anything beneath it.
  const struct {
    const char* what;
    QByteArray body;
  } letOff[] = {
      {"a close button on a row's tap area",
       "MouseArea { x: 20; y: 90; width: 360; height: 64 }" DZ_CLOSE_BUTTON("330", "100")},
      {"a close button on a row button whose drawn label stands at its other end",
       "T.AbstractButton { x: 20; y: 90; width: 360; height: 64;"
       "  contentItem: Item { Text { anchors.left: parent.left; anchors.leftMargin: 16;"
       "    anchors.verticalCenter: parent.verticalCenter; text: 'بقالة النور' } } }" DZ_CLOSE_BUTTON(
           "40", "100")},
  };
  for (const auto& c : letOff) {
    // These samples share the sizes of a real collision, so they fail first if the audit stops
    // asking what the lower control draws at that place.
    const QStringList findings = auditOf(c.body);
    EXPECT_TRUE(findings.isEmpty()) << c.what << ":\n" << findings.join('\n').toStdString();
  }
}

#undef DZ_CLOSE_BUTTON

}  // namespace
}  // namespace dz::screens::audit_sees_it
