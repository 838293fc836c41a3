#pragma once
// FlowRow: places its children one after another on a line and wraps onto further lines when
// the width runs out ("FlowRow" in Dz.Kit). Each child is measured at its implicit (ideal)
// size, or at its width and height where it has no implicit size; lines are top-aligned, neither centred nor justified. Right to left, each line starts
// at the right edge. Invisible children and Repeaters take no place. GUI thread only.
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <span>
#include <vector>

namespace dz::ui {

// The size of a flow of children of the given ideal sizes. With a proposed width the answer is
// that width; without one, all children stay on one line and the width is the line's length,
// one `spacing` after each child included. A child that does not fit where the line has got
// to starts a new line, even the first one (whose line is then empty).
QSizeF flowMeasure(std::span<const QSizeF> children, double spacing,
                   std::optional<double> proposedWidth);

// The top-left position of each child inside `bounds`, by the same line breaks as flowMeasure.
// Right to left, every line is mirrored inside the bounds.
std::vector<QPointF> flowPlace(std::span<const QSizeF> children, double spacing,
                               const QRectF& bounds, bool rightToLeft);

class FlowRow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

  // Gap between neighbours on a line and between lines.
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  // Qt.LeftToRight or Qt.RightToLeft; the application's direction unless set.
  Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection WRITE setLayoutDirection
                 NOTIFY layoutDirectionChanged)

 public:
  explicit FlowRow(QQuickItem* parent = nullptr);

  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);
  Qt::LayoutDirection layoutDirection() const { return direction_; }
  void setLayoutDirection(Qt::LayoutDirection direction);

  // Measures and places the children now; also runs before each frame after a change.
  Q_INVOKABLE void relayout();

 signals:
  void spacingChanged();
  void layoutDirectionChanged();

 protected:
  void updatePolish() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void componentComplete() override;

 private:
  std::vector<QQuickItem*> laidOutChildren() const;

  qreal spacing_ = 0;
  Qt::LayoutDirection direction_;
};

}  // namespace dz::ui
