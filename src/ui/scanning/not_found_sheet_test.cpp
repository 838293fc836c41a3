// The not-found sheet over a real app state: the validation order, the typed price, the saved
// product and what the scanner does with it.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "model/registries.h"
#include "state/app_state.h"
#include "ui/scanning/not_found_sheet_model.h"
#include "ui/scanning/scanner_model.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

TEST(NotFoundSheet, PriceTextIsTheShortestRoundTripAndTypedPricesArePlainDecimals) {
  EXPECT_EQ(priceCheckText(0), "0.0");
  EXPECT_EQ(priceCheckText(12.5), "12.5");
  EXPECT_EQ(priceCheckText(-3), "-3.0");
  EXPECT_EQ(priceCheckText(0.1), "0.1");
  struct Case {
    const char* typed;
    std::optional<double> read;
  };
  // The accepted rows cover outer blanks with a grouping comma (" 1,200 " reads 1200), Arabic
  // digits with the Arabic decimal separator, and a leading point. Several refused rows (inf, nan,
  // 1e3, 0x10) are spellings that strtod would take, so a reader built directly on it fails here.
  const std::vector<Case> cases = {
      {"12.5", 12.5},      {" 1,200 ", 1200},   {"٣٫٥", 3.5}, {"-2", -2}, {".5", 0.5},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e3", std::nullopt},
      {"0x10", std::nullopt}, {"", std::nullopt},  {"1.2.3", std::nullopt},
  };
  // All rows share this one assertion, so the typed text is streamed to tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(readTypedPrice(c.typed), c.read) << c.typed;
}

TEST(NotFoundSheet, ValidationMessagesComeInOrder) {
  auto fixture = ScreenFixture::make("seeded");
  NotFoundSheetModel sheet;
  sheet.setContext(fixture->context());
  sheet.setBarcode(QStringLiteral("0000999"));
  EXPECT_EQ(sheet.message(), QStringLiteral("أدخل اسم المنتج"));
  EXPECT_FALSE(sheet.canSave());
  // A name of blanks alone counts as missing, so the message must not move on.
  sheet.setName(QStringLiteral("   "));
  EXPECT_EQ(sheet.message(), QStringLiteral("أدخل اسم المنتج"));
  sheet.setName(QStringLiteral("عصير"));
  // With the name now valid, the price is what holds the sheet back.
  sheet.setPriceText(QStringLiteral("-4"));
  EXPECT_EQ(sheet.message(), QStringLiteral("لا يمكن أن يكون السعر سالبًا"));
  sheet.setPriceText(QStringLiteral("abc"));
  EXPECT_EQ(sheet.price(), -4) << "text that is no number keeps the last price";
  // Zero is the boundary: -4 is refused above, and 0 must clear the message.
  sheet.setPriceText(QStringLiteral("0"));
  EXPECT_EQ(sheet.message(), QString()) << "a price of 0 is accepted";
  EXPECT_TRUE(sheet.canSave());
  // The options: "بدون" first, then the synced categories in their order.
  const QVariantList options = sheet.categoryOptions();
  // The extra entry is the one for no category. This is an ASSERT because options[0] is read next.
  ASSERT_EQ(options.size(), static_cast<qsizetype>(fixture->app().syncedCategories->size() + 1));
  EXPECT_EQ(options[0].toMap().value("name").toString(), QStringLiteral("بدون"));
  sheet.chooseCategory(1);
  EXPECT_EQ(sheet.categoryIndex(), 1);
  // Index 1 is chosen first so that going back to 0 is a real change, which must leave the key
  // empty.
  sheet.chooseCategory(0);
  EXPECT_EQ(sheet.categoryKey(), QString());
}

TEST(NotFoundSheet, WithoutAStoreLocationTheProductCannotBeSaved) {
  auto fixture = ScreenFixture::make("loading");
  NotFoundSheetModel sheet;
  sheet.setContext(fixture->context());
  // A name is given so that an empty one cannot be the reason for the refusal.
  sheet.setName(QStringLiteral("عصير"));
  EXPECT_EQ(sheet.message(), QStringLiteral("بانتظار مزامنة مواقع المخزون"));
  EXPECT_FALSE(sheet.canSave());
}

TEST(NotFoundSheet, SavedProductIsAddedOnceAndTheNextScanFindsIt) {
  auto fixture = ScreenFixture::make("seeded");
  auto& app = fixture->app();
  ScannerModel scanner;
  scanner.setContext(fixture->context());
  // The blanks around the code check the scanner's trimming: the lookups further down use the bare
  // digits.
  scanner.handleScannedCode(QStringLiteral(" 7770001112223 "));
  ASSERT_TRUE(scanner.notFoundOpen());

  NotFoundSheetModel sheet;
  sheet.setContext(fixture->context());
  sheet.setScanner(&scanner);
  sheet.setBarcode(scanner.notFoundCode());
  // Read before the save, because the same id must turn up in the catalogue, the cart, the card
  // and the synced row.
  const std::string draftId = sheet.product().id;
  sheet.setName(QStringLiteral("  عَصير برتقال  "));
  sheet.setBrand(QStringLiteral(" ربيع "));
  sheet.setPriceText(QStringLiteral("12.5"));
  // Both connections are made before save(), so the dismissal cannot be missed.
  QSignalSpy dismissed(&sheet, &NotFoundSheetModel::dismissRequested);
  // Closes the scanner's not-found state on dismissal. While that state is open, handleScannedCode
  // ignores every code, so the rescan at the end would do nothing.
  QObject::connect(&sheet, &NotFoundSheetModel::dismissRequested, &scanner,
                   &ScannerModel::closeNotFound);
  sheet.save();
  EXPECT_TRUE(sheet.saving());
  EXPECT_FALSE(sheet.canSave()) << "a second tap does nothing while saving";
  // The save finishes later, so the harness waits for the dismissal before the results are read.
  ASSERT_TRUE(fixture->harness().waitUntil([&] { return dismissed.count() == 1; }));
  EXPECT_FALSE(sheet.saving());
  EXPECT_EQ(app.toasts->back().msg, "تمت إضافة المنتج");

  const auto saved = model::catalogProductByBarcode("7770001112223");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->productId, draftId);
  EXPECT_EQ(saved->name, "عَصير برتقال");
  EXPECT_EQ(saved->brand, "ربيع");
  // The expected text is three code points: a letter, its vowel mark and a second letter. Cutting
  // after two code points would lose the second letter.
  EXPECT_EQ(saved->abbr, "عَص") << "two graphemes, the diacritic with its letter";
  EXPECT_EQ(saved->price, 12.5);
  // The first scan matched no product and added nothing, so this single unit comes from the save.
  EXPECT_EQ(app.carts->at(app.activeTab.get()).at(draftId), 1);
  EXPECT_TRUE(scanner.cardShown());
  EXPECT_EQ(scanner.foundId().toStdString(), draftId);
  EXPECT_FALSE(scanner.notFoundOpen());
  // The synced rows are waited for separately from the dismissal. Once this passes, the loop below
  // is sure to meet the row.
  ASSERT_TRUE(fixture->harness().waitUntil([&] {
    const auto& rows = app.syncedProducts.get();
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.id == draftId; });
  }));
  for (const auto& row : app.syncedProducts.get()) {
    if (row.id == draftId) {
      EXPECT_EQ(row.stock, 0);
    }
  }

  // A rescan (past the repeat guard) finds the new product at once.
  scanner.setClock([] { return std::chrono::steady_clock::now() + std::chrono::hours(1); });
  // The first scan left this same trimmed code as the last one accepted. The clock set an hour
  // ahead puts the gap past the 1200 ms guard however quickly the save ran.
  scanner.handleScannedCode(QStringLiteral("7770001112223"));
  EXPECT_FALSE(scanner.notFoundOpen());
  // One unit from the save and one from this rescan.
  EXPECT_EQ(app.carts->at(app.activeTab.get()).at(draftId), 2);
}

}  // namespace
}  // namespace dz::ui
