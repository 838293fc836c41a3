// The product card's stock chips, their labels and spoken summary, and the stock-by-location
// sheet's rows; the card's QML over a real app state.
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "model/registries.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/catalog/product_card_logic.h"
#include "ui/catalog/product_card_model.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

// Only id, name and the active flag vary. The pure functions read just the id and the name;
// filtering by the flag is the model's work.
store::SyncedLocation location(std::string id, std::string name, bool active = true) {
  return {std::move(id), std::move(name), "store", active, ""};
}

std::vector<std::string> labels(const LocationChips& chips) {
  std::vector<std::string> out;
  for (const auto& chip : chips.shown) out.push_back(chip.label);
  return out;
}

// Trace: the source comes first with its bound 4. The others sort to l2 9, l3 9, l5 5, l1 2, l4 0,
// where l2 stays ahead of l3 because equal quantities keep the list order. Three of them fit
// beside the source, so l1 and l4 make up the hidden 2.
TEST(ProductCard, SourceFirstThenByQuantityAtMostFourAndTheRestCounted) {
  const std::vector<store::SyncedLocation> locations{
      location("l1", "مخزن"), location("l2", "سيارة"), location("src", "المصدر"),
      location("l3", "فرع"),  location("l4", "رف"),    location("l5", "قبو")};
  store::ProductAvailability availability{
      30, {{"l1", 2}, {"l2", 9}, {"src", 99}, {"l3", 9}, {"l4", 0}, {"l5", 5}}};
  // The source shows the caller's bound stock, not the map's 99.
  const auto chips = locationChips(locations, availability, 4, "src");
  EXPECT_EQ(labels(chips),
            (std::vector<std::string>{"المصدر 4", "سيارة 9", "فرع 9", "قبو 5"}));
  EXPECT_EQ(chips.hidden, 2u);
  EXPECT_EQ(chips.shown[0].style, ChipStyle::sourceStocked);
  EXPECT_EQ(chips.shown[1].style, ChipStyle::otherStocked);

  // The spoken summary lists every location, in the caller's order.
  EXPECT_EQ(stockSummary(locations, availability, 4, "src"),
            "المخزون حسب الموقع، مخزن: 2، سيارة: 9، المصدر: 4، فرع: 9، رف: 0، قبو: 5");
  // Only the total changes. The map still holds 9 for l2 and the bound stock is still 4, yet the
  // summary switches to the out-of-stock text.
  availability.totalQty = 0;
  EXPECT_EQ(stockSummary(locations, availability, 4, "src"), "نفد المخزون في كل المواقع");

  // Four or fewer locations: no "+N".
  EXPECT_EQ(locationChips({locations.begin(), locations.begin() + 4}, availability, 4, "src").hidden,
            0u);
}

TEST(ProductCard, EmptyLocationsAndNamesCutToSixCharacters) {
  const std::vector<store::SyncedLocation> locations{location("src", "Main"), location("o", "Other")};
  // The source has no map entry and shows its bound 0. The other location's -1 is below 1, so it
  // takes the empty style, and its label prints the negative figure as it is.
  const auto chips = locationChips(locations, {0, {{"o", -1}}}, 0, "src");
  ASSERT_EQ(chips.shown.size(), 2u);
  EXPECT_EQ(chips.shown[0].style, ChipStyle::sourceEmpty);
  EXPECT_EQ(chips.shown[1].style, ChipStyle::otherEmpty);
  EXPECT_EQ(chips.shown[1].label, "Other -1");

  struct Case {
    const char* name;
    const char* shown;
  };
  // "ABCDEF" has exactly six characters and stays whole. In the last case the e and its combining
  // accent count as one character, so C, a, f, é, the space and C make six, although they take 8
  // bytes in UTF-8.
  for (const auto& c : {Case{"Store", "Store"}, Case{"Depot A", "Depot"},  // cut, space trimmed
                        Case{"المستودع الرئيسي", "المستو"}, Case{"ABCDEF", "ABCDEF"},
                        Case{"Cafe\u0301 Central", "Cafe\u0301 C"}}) {      // a character, not bytes
    EXPECT_EQ(chipName(c.name), c.shown) << c.name;
  }
}

// The source row shows the map's 1500, as breakdownRows takes no bound stock. Location b has no
// entry and gets 0, and the -2 of c is kept rather than raised to 0.
TEST(AvailabilitySheet, OneRowPerLocationWithTheMapsFigure) {
  const std::vector<store::SyncedLocation> locations{location("src", "المصدر"),
                                                     location("b", "ب"), location("c", "ج")};
  const store::ProductAvailability availability{1500, {{"src", 1500}, {"c", -2}}};
  EXPECT_EQ(breakdownRows(locations, availability),
            (std::vector<BreakdownRow>{{"src", "المصدر", 1500}, {"b", "ب", 0}, {"c", "ج", -2}}));
  EXPECT_TRUE(breakdownRows({}, availability).empty());
}

// A card that takes another product relabels its chips in place and announces only the values
// that changed: a quantity is not a new product, and the same inputs again announce nothing.
TEST(ProductCard, AnotherProductRelabelsTheChipsInPlaceAndAnnouncesOnlyWhatChanged) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  const auto& catalogue = model::catalogProducts();
  ASSERT_GE(catalogue.size(), 2u);
  const std::string source = app.storeLocationId();
  ProductCardModel card;
  // The inputs go in before the context, so the first values come from the refresh that attaching
  // runs.
  card.setProductId(QString::fromStdString(catalogue[0].productId));
  card.setSourceLocationId(QString::fromStdString(source));
  card.setContext(fixture->context());
  // Without at least one chip the label comparisons below would hold for two empty lists and prove
  // nothing.
  ASSERT_GE(card.chipsModel().chips().size(), 1u);

  // The spies are created after the context is set, so the announcements of the first fill are not
  // counted.
  QSignalSpy product(&card, &ProductCardModel::productShownChanged);
  QSignalSpy quantity(&card, &ProductCardModel::quantityShownChanged);
  QSignalSpy stock(&card, &ProductCardModel::stockShownChanged);
  // A reset, an insert or a removal would make the view rebuild chip items. The sum of these three
  // counts must stay 0 for the chips to count as relabelled in place.
  QSignalSpy reset(card.chips(), &QAbstractItemModel::modelReset);
  QSignalSpy inserted(card.chips(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(card.chips(), &QAbstractItemModel::rowsRemoved);

  // The chips the card shows for a product and a bound stock, as the pure function lays them out.
  const auto expectedLabels = [&](const model::Product& p, std::int64_t bound) {
    // Repeats what refreshStock does before it calls locationChips: keep the active locations, and
    // use an empty availability for a product without an entry.
    std::vector<store::SyncedLocation> active;
    for (const auto& l : app.syncedLocations.get()) {
      if (l.isActive) active.push_back(l);
    }
    const auto found = app.availabilityByProduct->find(p.productId);
    const store::ProductAvailability availability =
        found == app.availabilityByProduct->end() ? store::ProductAvailability{} : found->second;
    QStringList out;
    for (const auto& chip : locationChips(active, availability, bound, source).shown) {
      out.append(QString::fromStdString(chip.label));
    }
    return out;
  };
  // Reads the labels the model really holds, to set against the ones computed above.
  const auto shownLabels = [&] {
    QStringList out;
    for (const auto& chip : card.chipsModel().chips()) out.append(chip.label);
    return out;
  };

  // setProductId runs the product and stock steps but not the quantity step, hence no quantity
  // announcement.
  card.setProductId(QString::fromStdString(catalogue[1].productId));
  EXPECT_EQ(product.count(), 1);
  EXPECT_EQ(card.name(), QString::fromStdString(catalogue[1].name));
  EXPECT_EQ(quantity.count(), 0);
  // At most one, not exactly one: if both products have the same summary, sheet rows and "+N"
  // text, the stock group is equal and stays silent.
  EXPECT_LE(stock.count(), 1);
  EXPECT_EQ(shownLabels(), expectedLabels(catalogue[1], 0));
  // The number of chips depends on the active locations and the limit of four, not on the product,
  // so the row count is the same for both products.
  EXPECT_EQ(reset.count() + inserted.count() + removed.count(), 0);

  // Both inCart and the badge change here, but they belong to one group and share a single
  // announcement.
  card.setQty(1234);
  EXPECT_EQ(quantity.count(), 1);
  EXPECT_TRUE(card.inCart());
  EXPECT_EQ(card.qtyBadge(), QStringLiteral("1,234"));
  EXPECT_EQ(product.count(), 1);

  const int stockBefore = stock.count();
  card.setBoundStock(77);
  // Of the stock group only the spoken summary can change with the bound stock, since the sheet
  // rows use the map. The expected announcement therefore relies on the seeded second product
  // having a total of at least 1 and on the source being an active location.
  EXPECT_EQ(stock.count(), stockBefore + 1);
  EXPECT_EQ(shownLabels(), expectedLabels(catalogue[1], 77));
  EXPECT_EQ(product.count(), 1);
  EXPECT_EQ(quantity.count(), 1);

  // The same inputs again: nothing is announced.
  card.setProductId(QString::fromStdString(catalogue[1].productId));
  // Each setter returns on an equal value before any refresh step runs.
  card.setQty(1234);
  card.setBoundStock(77);
  EXPECT_EQ(product.count(), 1);
  EXPECT_EQ(quantity.count(), 1);
  EXPECT_EQ(stock.count(), stockBefore + 1);
  EXPECT_EQ(reset.count() + inserted.count() + removed.count(), 0);
}

// The card's QML over the seeded app state.
testing::ScreenOptions cardOptions(testing::ScreenFixture& fixture, QVariantMap properties) {
  // Adds the context and a fixed width to the caller's properties. The pump callback holds the
  // fixture by reference, so the fixture must outlive the window made from these options; the test
  // below declares it first for that reason.
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/ProductCard.qml"));
  properties.insert(QStringLiteral("context"), QVariant::fromValue<QObject*>(fixture.context()));
  properties.insert(QStringLiteral("width"), 200);
  options.initialProperties = properties;
  options.size = {400, 700};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCatalogEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return options;
}

TEST(ProductCard, AddButtonOrStepperBadgeAndTheSheetOpensAndCloses) {
  auto fixture = testing::ScreenFixture::make("seeded");
  const model::Product product = model::catalogProducts().front();
  const QString id = QString::fromStdString(product.productId);
  testing::ScreenWindow window(cardOptions(
      *fixture, {{"productId", id}, {"qty", 0}, {"boundStock", 3}, {"sourceLocationId", "none"}}));
  ASSERT_TRUE(window.loaded());
  EXPECT_EQ(window.textOf(QStringLiteral("cardName")), QString::fromStdString(product.name));
  EXPECT_TRUE(window.find(QStringLiteral("cardAdd_") + id)->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("cardQtyBadge"))->isVisible());

  // The signal is looked up by its signature string because the root item's type comes from QML
  // and offers no C++ member pointer.
  QSignalSpy asked(window.root(), SIGNAL(qtyRequested(double)));
  window.click(QStringLiteral("cardAdd_") + id);
  ASSERT_EQ(asked.count(), 1);
  // The card asks for quantity 1, one more than the 0 it was given.
  EXPECT_EQ(asked.at(0).at(0).toDouble(), 1);

  // The test plays the host here: the request alone did not set this quantity, so it is written to
  // the root as a host would do.
  window.root()->setProperty("qty", 1234);
  window.pump();
  EXPECT_FALSE(window.find(QStringLiteral("cardAdd_") + id)->isVisible());
  EXPECT_TRUE(window.find(QStringLiteral("cardStepper_") + id)->isVisible());
  auto* badge = window.find(QStringLiteral("cardQtyBadge"));
  ASSERT_TRUE(badge->isVisible());
  // The badge's text sits on some descendant item, so each one is checked and a single match is
  // enough.
  bool sawGrouped = false;
  for (auto* child : badge->findChildren<QQuickItem*>()) {
    sawGrouped |= child->property("text").toString() == QStringLiteral("1,234");
  }
  EXPECT_TRUE(sawGrouped);
  window.click(window.find(QStringLiteral("stepperPlus")));
  ASSERT_EQ(asked.count(), 2);
  // The stepper asks for one more than the quantity the host set: 1234 + 1 = 1235.
  EXPECT_EQ(asked.at(1).at(0).toDouble(), 1235);

  // The chips open the stock-by-location sheet, titled with the product's name; close hides it.
  window.click(QStringLiteral("cardChips"));
  ASSERT_TRUE(window.waitFor([&] {
    // The sheet may not exist yet while waiting, so the pointer is tested before its visibility.
    auto* sheet = window.find(QStringLiteral("availabilitySheet"), false);
    return sheet && sheet->isVisible();
  }));
  EXPECT_EQ(window.textOf(QStringLiteral("availabilityTitle")), QString::fromStdString(product.name));
  // The sheet stands on the window's bottom edge once it has risen; the rep taps close then.
  ASSERT_TRUE(window.waitFor([&] {
    // Compares the scene position of the sheet's lower edge with the window height, within half a
    // pixel. Clicking while the sheet is still moving could miss the close button.
    auto* sheet = window.find(QStringLiteral("bottomSheet"), false);
    return sheet != nullptr &&
           std::abs(sheet->mapToScene(QPointF(0, sheet->height())).y() - window.window().height()) < 0.5;
  }));
  window.click(QStringLiteral("availabilityClose"));
  ASSERT_TRUE(window.waitFor([&] {
    // A sheet that is gone and one that is merely hidden both count as closed.
    auto* sheet = window.find(QStringLiteral("availabilitySheet"), false);
    return !sheet || !sheet->isVisible();
  }));
  // Checked last, so that it covers QML warnings from loading through to closing the sheet.
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
