/*
 * Checks the flow layout at two levels: flowMeasure and flowPlace with plain sizes and
 * hand-computed results, then whole FlowRow items built from QML text. The item tests call
 * relayout() themselves and read back the children's geometry and the row's implicit size.
 */
#include "ui/kit/flow_row.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/kit/gui_test_environment.h"

namespace dz::ui {
namespace {

TEST(FlowRowTest, Measuring) {
  const struct {
    const char* what;
    std::vector<QSizeF> children;
    std::optional<double> width;
    QSizeF size;
  } table[] = {
      {"no children, no width", {}, std::nullopt, {0, 0}},
      {"no children, width", {}, 100, {100, 0}},
      {"unconstrained: one line, a spacing after each child",
       {{30, 10}, {40, 12}}, std::nullopt, {30 + 5 + 40 + 5, 12}},
      {"wraps when the next child does not fit",
       {{40, 10}, {40, 14}, {40, 10}}, 100, {100, 14 + 5 + 10}},
      {"exactly fitting children stay on the line", {{50, 10}, {45, 10}}, 100, {100, 10}},
      {"oversized first child breaks before itself and after",
       {{150, 20}, {30, 10}}, 100, {100, 0 + 5 + 20 + 5 + 10}},
  };
  for (const auto& row : table) {
    // Every row uses a gap of 5. In the wrapping case the third child would end at 90 + 40 = 130,
    // past 100, so the height is the first line's 14, the gap and the second line's 10.
    EXPECT_EQ(flowMeasure(row.children, 5, row.width), row.size) << row.what;
  }
}

TEST(FlowRowTest, PlacingLeftToRightAndMirrored) {
  const std::vector<QSizeF> children{{40, 10}, {40, 14}, {40, 10}};
  // The bounds start away from the origin so that a missing left or top offset shows up. Two
  // children reach 95; the third would end at 140, past the right edge at 110, and wraps to y = 20
  // + 14 + 5 = 39.
  const QRectF bounds(10, 20, 100, 50);
  EXPECT_EQ(flowPlace(children, 5, bounds, false),
            (std::vector<QPointF>{{10, 20}, {55, 20}, {10, 39}}));
  // Right to left, each line starts at the right edge and grows to the left.
  EXPECT_EQ(flowPlace(children, 5, bounds, true),
            (std::vector<QPointF>{{70, 20}, {25, 20}, {70, 39}}));

  // An oversized first child sits one spacing below the top, alone, overflowing the bounds.
  const std::vector<QSizeF> oversized{{150, 20}, {30, 10}};
  // At x 0 the first child already exceeds 100, so an empty line of height 0 plus the gap puts it
  // at y 5; the next one wraps to 5 + 20 + 5 = 30.
  EXPECT_EQ(flowPlace(oversized, 5, QRectF(0, 0, 100, 50), false),
            (std::vector<QPointF>{{0, 5}, {0, 30}}));
  // Mirroring keeps the right edges aligned, so the oversized child sticks out on the left: 100 -
  // 150 = -50.
  EXPECT_EQ(flowPlace(oversized, 5, QRectF(0, 0, 100, 50), true),
            (std::vector<QPointF>{{-50, 5}, {70, 30}}));
}

TEST(FlowRowTest, ItemPlacesVisibleChildrenAndRepeatedOnesAtTheirImplicitSize) {
  // The engine is declared before the object so that it is destroyed after it.
  auto engine = testing::kitEngine();
  auto row = testing::createQml(*engine,
                                "import QtQuick\nimport Dz.Kit\n"
                                "FlowRow { width: 100; spacing: 5; layoutDirection: Qt.RightToLeft\n"
                                "  Rectangle { implicitWidth: 40; implicitHeight: 10 }\n"
                                "  Rectangle { implicitWidth: 99; implicitHeight: 99; visible: false }\n"
                                "  Repeater { model: 2\n"
                                "    Rectangle { implicitWidth: 40; implicitHeight: 14 } } }");
  ASSERT_TRUE(row);
  auto* flow = qobject_cast<FlowRow*>(row.get());
  ASSERT_NE(flow, nullptr);
  // The row is in no window, so no frame would run the scheduled polish; the layout has to be
  // requested directly.
  flow->relayout();

  std::vector<QRectF> placed;
  for (QQuickItem* child : flow->childItems()) {
    if (child->isVisible() && !child->inherits("QQuickRepeater")) {
      placed.emplace_back(child->position(), child->size());
    }
  }
  // The second child starts 45 in from the right edge, at 100 - 45 - 40 = 15. The third would end
  // at 130 and wraps below the taller of the first two, at 14 + 5 = 19.
  EXPECT_EQ(placed, (std::vector<QRectF>{{60, 0, 40, 10}, {15, 0, 40, 14}, {60, 19, 40, 14}}));
  EXPECT_EQ(flow->implicitHeight(), 14 + 5 + 14);
  // The implicit width ignores the width of 100: three children of 40, each followed by a gap of
  // 5, make 135.
  EXPECT_EQ(flow->implicitWidth(), 3 * 45);

  // A child growing reflows the row: the first line now holds it alone, the next both others.
  QQuickItem* first = flow->childItems().first();
  first->setImplicitWidth(90);
  flow->relayout();
  EXPECT_EQ(first->size(), QSizeF(90, 10));
  EXPECT_EQ(flow->implicitHeight(), 10 + 5 + 14);
}

// Children sized with width and height alone (no implicit size) keep that size, as in Qt's
// own layouts; an implicit size, where there is one, still wins.
TEST(FlowRowTest, ChildrenWithoutAnImplicitSizeKeepTheirWidthAndHeight) {
  auto engine = testing::kitEngine();
  auto row = testing::createQml(*engine,
                                "import QtQuick\nimport Dz.Kit\n"
                                "FlowRow { width: 100; spacing: 5; layoutDirection: Qt.LeftToRight\n"
                                "  Rectangle { width: 30; height: 12 }\n"
                                "  Item { width: 40; height: 20 }\n"
                                "  Rectangle { width: 99; implicitWidth: 50; height: 10 } }");
  ASSERT_TRUE(row);
  auto* flow = qobject_cast<FlowRow*>(row.get());
  ASSERT_NE(flow, nullptr);
  flow->relayout();
  std::vector<QRectF> placed;
  for (QQuickItem* child : flow->childItems()) placed.emplace_back(child->position(), child->size());
  // The third child takes its implicit width of 50 over its width of 99, but keeps its height of
  // 10, since the choice is made per dimension. It would end at 80 + 50 = 130, so it wraps to 20 +
  // 5 = 25.
  EXPECT_EQ(placed, (std::vector<QRectF>{{0, 0, 30, 12}, {35, 0, 40, 20}, {0, 25, 50, 10}}));
  EXPECT_EQ(flow->implicitHeight(), 20 + 5 + 10);
}

}  // namespace
}  // namespace dz::ui
