#pragma once
// Icon: draws an icon of the vocabulary ("Icon" in Dz.Kit). It occupies exactly `size` x `size`
// and draws its glyph centred at 0.92 of that side, from the bundled SVG, tinted in `color`;
// a heavier `weight` draws thicker strokes. A name outside the vocabulary draws the question
// mark. GUI thread only.
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QSvgRenderer>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class Icon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(qreal size READ iconSize WRITE setIconSize NOTIFY sizeChanged)
  // A font weight (Font.Normal, Font.DemiBold ...); regular by default.
  Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY weightChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // The symbol the name stands for ("questionmark" outside the vocabulary).
  Q_PROPERTY(QString symbol READ symbol NOTIFY nameChanged)

 public:
  explicit Icon(QQuickItem* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  qreal iconSize() const { return size_; }
  void setIconSize(qreal size);
  int weight() const { return weight_; }
  void setWeight(int weight);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QString symbol() const;

  void paint(QPainter* painter) override;

 signals:
  void nameChanged();
  void sizeChanged();
  void weightChanged();
  void colorChanged();

 private:
  void reloadDrawing();

  QString name_;
  qreal size_ = 20;
  int weight_ = 400;
  QColor color_;
  QSvgRenderer drawing_;
};

// The stroke width, in the drawings' 24-unit grid, that stands for a font weight: 2 at regular,
// thicker for heavier weights, thinner for lighter ones.
double iconStrokeWidth(int weight);

}  // namespace dz::ui
