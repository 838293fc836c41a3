/*
 * Checks the label tables at two levels: the C++ lookups, which answer nullopt for an unknown key,
 * and the `ViewKit` lookups, which replace that with a fallback for QML. The last test covers the
 * colours that `pillColors` gives each pill kind, with and without its `moving` flag.
 */
#include "ui/kit/label_tables.h"

#include <gtest/gtest.h>

#include "model/colors.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/view_kit.h"

namespace dz::ui {
namespace {

TEST(LabelTablesTest, OrderStatusLabelsAndTheirPills) {
  const struct {
    std::string_view key;
    PillKind kind;
    std::string_view label;
  } table[] = {
      {"delivered", PillKind::ok, "تم التوصيل"}, {"confirmed", PillKind::info, "مؤكد"},
      {"pending", PillKind::warn, "مسودة"},      {"cancelled", PillKind::muted, "ملغى"},
      {"synced", PillKind::ok, "متزامن"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(orderStatusLabel(row.key), (StatusLabel{row.kind, row.label})) << row.key;
  }
  // Keys match exactly: a capital letter, a leading space or a key of the other table ("van")
  // finds nothing, and neither does the empty key.
  for (std::string_view key : {"", "Pending", "draft", "van", " pending"}) {
    EXPECT_EQ(orderStatusLabel(key), std::nullopt) << key;
  }
}

TEST(LabelTablesTest, FulfillmentModeLabels) {
  EXPECT_EQ(fulfillmentModeLabel("van"), "من السيارة");
  EXPECT_EQ(fulfillmentModeLabel("delivery"), "توصيل");
  EXPECT_EQ(fulfillmentModeLabel("Van"), std::nullopt);
  // "pending" is a known order status, so this shows that the two tables do not share keys.
  EXPECT_EQ(fulfillmentModeLabel("pending"), std::nullopt);
}

TEST(LabelTablesTest, QmlLookupsFallBackAsTheCustomerScreensDo) {
  const ViewKit& kit = ViewKit::instance();
  EXPECT_TRUE(kit.orderStatusKnown("pending"));
  EXPECT_EQ(kit.orderStatusKind("pending"), ViewKit::Warn);
  EXPECT_EQ(kit.orderStatusText("pending"), QStringLiteral("مسودة"));
  // A missing key shows info "مؤكد"; a missing mode shows nothing.
  EXPECT_FALSE(kit.orderStatusKnown("lost"));
  // The fallback kind and text equal those of "confirmed", so only `orderStatusKnown` tells an
  // unknown key from a confirmed order.
  EXPECT_EQ(kit.orderStatusKind("lost"), ViewKit::Info);
  EXPECT_EQ(kit.orderStatusText("lost"), QStringLiteral("مؤكد"));
  EXPECT_EQ(kit.fulfillmentModeText("van"), QStringLiteral("من السيارة"));
  EXPECT_EQ(kit.fulfillmentModeText("boat"), QString());
}

TEST(LabelTablesTest, PillColoursByKind) {
  namespace p = model::palette;
  const struct {
    PillKind kind;
    model::DisplayColor text, background;
  } table[] = {
      {PillKind::ok, p::green50(), p::green95()},  {PillKind::warn, p::amber22(), p::amber96()},
      {PillKind::info, p::blue55(), p::blue95()},  {PillKind::danger, p::red55(), p::red95()},
      {PillKind::muted, p::neutral50(), p::neutral93()},
  };
  for (const auto& row : table) {
    // These five kinds must ignore `moving`: both passes expect the same pair of colours.
    for (bool moving : {false, true}) {
      EXPECT_EQ(pillColors(row.kind, moving).text, row.text);
      EXPECT_EQ(pillColors(row.kind, moving).background, row.background);
    }
  }
  // Accent is the kind that reacts to `moving`: the last argument goes from 50 to 195 for text and
  // background alike, while the first two stay the same.
  EXPECT_EQ(pillColors(PillKind::accent, false).text, model::oklchColor(0.36, 0.075, 50));
  EXPECT_EQ(pillColors(PillKind::accent, false).background, model::oklchColor(0.94, 0.035, 50));
  EXPECT_EQ(pillColors(PillKind::accent, true).text, model::oklchColor(0.36, 0.075, 195));
  EXPECT_EQ(pillColors(PillKind::accent, true).background, model::oklchColor(0.94, 0.035, 195));
}

}  // namespace
}  // namespace dz::ui
