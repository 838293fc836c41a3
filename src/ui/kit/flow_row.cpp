/*
 * Breaks a run of children into lines and writes the result to QML items. flowMeasure and
 * flowPlace walk the sizes with the same break test and the same advance, so a change to either
 * has to be made in both, or the height no longer matches the positions. In FlowRow, property
 * setters, child signals and width changes only call polish(); updatePolish() later runs
 * relayout(), which measures, publishes the implicit size and then moves and sizes the children.
 */
#include "ui/kit/flow_row.h"

#include <QGuiApplication>

#include <algorithm>
#include <limits>

namespace dz::ui {

QSizeF flowMeasure(std::span<const QSizeF> children, double spacing,
                   std::optional<double> proposedWidth) {
  const double available = proposedWidth.value_or(std::numeric_limits<double>::infinity());
  double x = 0;
  double lineHeight = 0;
  double finishedHeight = 0;
  for (const QSizeF& child : children) {
    // The test is strict, so a child ending exactly at the edge stays: after a child 50 wide and a
    // gap of 5, one 45 wide gives 55 + 45 = 100 and fits in 100. Without a proposal the limit is
    // infinity, which no finite width exceeds.
    if (x + child.width() > available) {
      finishedHeight += lineHeight + spacing;
      x = 0;
      lineHeight = 0;
    }
    lineHeight = std::max(lineHeight, child.height());
    x += child.width() + spacing;
  }
  return {proposedWidth ? available : x, finishedHeight + lineHeight};
}

std::vector<QPointF> flowPlace(std::span<const QSizeF> children, double spacing,
                               const QRectF& bounds, bool rightToLeft) {
  std::vector<QPointF> positions;
  positions.reserve(children.size());
  double x = bounds.left();
  double y = bounds.top();
  double lineHeight = 0;
  for (const QSizeF& child : children) {
    if (bounds.right() < x + child.width()) {
      x = bounds.left();
      y += lineHeight + spacing;
      lineHeight = 0;
    }
    // Mirrors the left-to-right x: with bounds from 10 to 110, a child 40 wide at x 55 lands at
    // 110 - 45 - 40 = 25.
    const double placedX =
        rightToLeft ? bounds.right() - (x - bounds.left()) - child.width() : x;
    positions.emplace_back(placedX, y);
    lineHeight = std::max(lineHeight, child.height());
    x += child.width() + spacing;
  }
  return positions;
}

namespace {

// A child's ideal size: its implicit size, or, in a dimension where it has none, the size it
// was given (as Qt's layouts take it).
QSizeF idealSize(const QQuickItem& child) {
  return {child.implicitWidth() > 0 ? child.implicitWidth() : child.width(),
          child.implicitHeight() > 0 ? child.implicitHeight() : child.height()};
}

}  // namespace

FlowRow::FlowRow(QQuickItem* parent)
    : QQuickItem(parent), direction_(QGuiApplication::layoutDirection()) {}

void FlowRow::setSpacing(qreal spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  polish();
  emit spacingChanged();
}

void FlowRow::setLayoutDirection(Qt::LayoutDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  polish();
  emit layoutDirectionChanged();
}

std::vector<QQuickItem*> FlowRow::laidOutChildren() const {
  std::vector<QQuickItem*> children;
  for (QQuickItem* child : childItems()) {
    // A Repeater is a child item too, but the items it creates are children of the row in their
    // own right and are laid out as such.
    if (child->isVisible() && !child->inherits("QQuickRepeater")) children.push_back(child);
  }
  return children;
}

void FlowRow::relayout() {
  const std::vector<QQuickItem*> children = laidOutChildren();
  std::vector<QSizeF> sizes;
  sizes.reserve(children.size());
  for (const QQuickItem* child : children) sizes.push_back(idealSize(*child));
  // Comes before the reads of width() below: without an explicit width, this call itself changes
  // width().
  setImplicitWidth(flowMeasure(sizes, spacing_, std::nullopt).width());
  // Without an explicit width the row is as wide as its one line, so measuring at the current
  // width agrees with measuring without a proposal.
  const QSizeF measured = flowMeasure(sizes, spacing_, width());
  setImplicitHeight(measured.height());

  const auto positions = flowPlace(sizes, spacing_, QRectF(0, 0, width(), measured.height()),
                                   direction_ == Qt::RightToLeft);
  for (std::size_t i = 0; i < children.size(); ++i) {
    children[i]->setPosition(positions[i]);
    // A size that changes here emits widthChanged or heightChanged and so schedules another pass,
    // which changes nothing once the ideal sizes hold still.
    children[i]->setSize(sizes[i]);
  }
}

void FlowRow::updatePolish() { relayout(); }

void FlowRow::componentComplete() {
  QQuickItem::componentComplete();
  polish();
}

void FlowRow::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = value.item;
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    // Children without an implicit size are measured by their own size.
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    // Drops all connections from the child to this row, so an item moved elsewhere no longer
    // triggers layouts here and is not connected twice if it returns.
    disconnect(value.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, value);
}

void FlowRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Height is left out because it is a result of relayout(); line breaks depend on the width
  // alone.
  if (newGeometry.width() != oldGeometry.width()) polish();
}

}  // namespace dz::ui
