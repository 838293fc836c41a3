// The quantity stepper: reading typed quantities, commits, the buttons and following the owner.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/catalog/stepper_logic.h"
#include "ui/catalog/stepper_model.h"

namespace dz::ui {
namespace {

TEST(Stepper, TheReadingTable) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> read;
  };
  const std::vector<Case> cases{
      {"12", 12},
      {"١٢", 12},               // Arabic-Indic digits
      {"۱۲", 12},               // extended Arabic-Indic digits
      {"1,200", 1200},          // grouping removed
      {"٣٫٠", 3},               // Arabic decimal separator, whole value
      {"3.0", 3},
      {"3.", 3},
      {"1٬000", 1000},          // Arabic thousands separator
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},  // past the 64-bit range
      {"2.5", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {" 5", std::nullopt},   // no white space around
      {"5 ", std::nullopt},
      {"abc", std::nullopt},
      {"1e3", std::nullopt},  // no exponent
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readWholeNumber(c.text), c.read) << c.text;
}

TEST(Stepper, CommitAcceptsWholeNumbersFromOneAndReportsOnlyChanges) {
  struct Case {
    const char* text;
    std::int64_t qty;
    std::optional<std::int64_t> report;
    const char* shown;
  };
  const std::vector<Case> cases{
      {"١٢", 4, 12, "12"},     {"1,200", 4, 1200, "1200"}, {"٣٫٠", 4, 3, "3"},
      {"2.5", 4, std::nullopt, "4"}, {"0", 4, std::nullopt, "4"},  {"-3", 4, std::nullopt, "4"},
      {"", 4, std::nullopt, "4"},    {"ab", 4, std::nullopt, "4"},
      {"٠٥", 5, std::nullopt, "5"},  // the quantity already shown, written otherwise
  };
  for (const auto& c : cases) {
    const auto commit = commitTypedQuantity(c.text, c.qty);
    EXPECT_EQ(commit.report, c.report) << c.text;
    EXPECT_EQ(commit.text, c.shown) << c.text;
  }
}

TEST(Stepper, TheModelAsksAndFollowsTheOwner) {
  StepperModel stepper;
  QSignalSpy asked(&stepper, &StepperModel::changeRequested);
  stepper.setQty(1);
  EXPECT_EQ(stepper.text(), QStringLiteral("1"));
  stepper.minus();  // no bound: 1 asks for 0, and the stepper keeps showing 1
  stepper.plus();
  ASSERT_EQ(asked.count(), 2);
  EXPECT_EQ(asked.at(0).at(0).toLongLong(), 0);
  EXPECT_EQ(asked.at(1).at(0).toLongLong(), 2);
  EXPECT_EQ(stepper.qty(), 1);

  // The owner moves from 4 to 5: a field holding Arabic five keeps it; one holding 4 follows.
  stepper.setQty(4);
  stepper.edit(QStringLiteral("٥"));
  stepper.setQty(5);
  EXPECT_EQ(stepper.text(), QStringLiteral("٥"));
  stepper.setQty(4);
  stepper.edit(QStringLiteral("4"));
  stepper.setQty(5);
  EXPECT_EQ(stepper.text(), QStringLiteral("5"));

  // A typed entry is reported when editing ends; a refused one restores the quantity.
  asked.clear();
  stepper.edit(QStringLiteral("١٢"));
  stepper.commit();
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0).at(0).toLongLong(), 12);
  EXPECT_EQ(stepper.text(), QStringLiteral("12"));
  stepper.edit(QStringLiteral("2.5"));
  stepper.commit();
  EXPECT_EQ(asked.count(), 1);
  EXPECT_EQ(stepper.text(), QStringLiteral("5"));

  // Dimensions of the two variants.
  EXPECT_EQ(stepper.rowHeight(), 30);
  EXPECT_EQ(stepper.fieldWidth(), 34);
  stepper.setLarge(true);
  EXPECT_EQ(stepper.rowHeight(), 40);
  EXPECT_EQ(stepper.fieldWidth(), 44);
  EXPECT_EQ(stepper.iconSize(), 18);
  EXPECT_EQ(stepper.fontSize(), 15);
}

}  // namespace
}  // namespace dz::ui
