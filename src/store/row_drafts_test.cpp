/*
 * Checks the rows the editors start from, the tidying of a typed product and the merge of a synced
 * settings row into the tenant settings.
 */
#include <gtest/gtest.h>

#include "model/tenant_settings.h"
#include "store/synced_rows.h"

namespace dz::store {
namespace {

// In the 36-character text form, eight digits, a dash, four digits and a dash fill indexes 0 to
// 13, so index 14 holds the version digit.
bool isUuidV7(const std::string& id) { return id.size() == 36 && id[14] == '7'; }

TEST(RowDrafts, NewRowsForTheEditors) {
  const SyncedProduct product = SyncedProduct::newDraft();
  EXPECT_TRUE(isUuidV7(product.id));
  // A draft's reorder point is 0, not the 24 a row read from the database carries.
  EXPECT_EQ(product, (SyncedProduct{.id = product.id, .reorderPoint = 0}));
  EXPECT_NE(SyncedProduct::newDraft().id, product.id);

  const SyncedCustomer customer = SyncedCustomer::newDraft();
  EXPECT_TRUE(isUuidV7(customer.id));
  EXPECT_EQ(customer, SyncedCustomer{.id = customer.id});

  const SyncedCategory category = SyncedCategory::newDraft();
  EXPECT_TRUE(isUuidV7(category.id));
  // The key is cut from the id's text, so its 12 characters are eight digits, the dash and three
  // more digits.
  EXPECT_EQ(category, (SyncedCategory{.id = category.id,
                                      .key = category.id.substr(0, 12),
                                      .colorL = 0.55,
                                      .colorC = 0.12,
                                      .colorH = 250}));
}

// An abbreviation of blanks counts as empty and is filled with the first two letters of the
// trimmed name. One with visible text is kept as typed, spaces included.
TEST(RowDrafts, NormalizedProductTrimsAndFillsTheAbbreviation) {
  const SyncedProduct typed{
      .id = "p", .name = "  حليب كامل\n", .brand = " Nido ", .abbr = " \t", .price = 3};
  const SyncedProduct tidy = typed.normalized();
  EXPECT_EQ(tidy.name, "حليب كامل");
  EXPECT_EQ(tidy.brand, "Nido");
  EXPECT_EQ(tidy.abbr, "حل");
  EXPECT_EQ(tidy.price, 3);
  SyncedProduct withAbbr = typed;
  withAbbr.abbr = " HL ";
  EXPECT_EQ(withAbbr.normalized().abbr, " HL ");
}

// The merge trims the company name, though the row itself keeps its spaces.
TEST(RowDrafts, SyncedSettingsRowMergesIntoTenantSettings) {
  const SyncedSettings row{.id = "s",
                           .companyName = " متجر ",
                           .defaultCurrency = "JOD",
                           .showReceiptLogo = false,
                           .currencyDecimals = 3};
  const model::TenantSettings merged = model::TenantSettings{}.applyingSyncedSettings(row);
  EXPECT_EQ(merged.workspaceName, "متجر");
  EXPECT_EQ(merged.currency, "JOD");
  EXPECT_FALSE(merged.showReceiptLogo);
  EXPECT_EQ(merged.currencyDecimals, 3);
}

}  // namespace
}  // namespace dz::store
