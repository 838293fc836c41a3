#pragma once
// The gradient drawings of the brand, painted with QPainter: the mark's square and the glowing
// tile the mark sits on. Sizes come from the item's width and height; colours from QML (they
// follow the accent hue). GUI thread only.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

// The brand mark: a square with corners of 0.3 of its side, filled with a linear gradient from
// `from` at the top-leading corner to `to` at the bottom-trailing one, and over its centre a
// white disc at 92 % opacity, 0.4 of the side across, moved down by 0.02 of the side.
class MarkPainting : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY changed)
  Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY changed)
  // The layout runs right to left: the leading corner is the right one.
  Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)

 public:
  explicit MarkPainting(QQuickItem* parent = nullptr);
  QColor from() const { return from_; }
  void setFrom(const QColor& color);
  QColor to() const { return to_; }
  void setTo(const QColor& color);
  bool mirrored() const { return mirrored_; }
  void setMirrored(bool mirrored);
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor from_;
  QColor to_;
  bool mirrored_ = false;
};

// The mark's tile: a rounded square (corner `radius`) filled with a radial gradient centred at
// the middle of its bottom edge, from `glow` at the centre to transparent at `glowRadius`, and
// outlined by a 1-point `stroke`.
class GlowTilePainting : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor glow READ glow WRITE setGlow NOTIFY changed)
  Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY changed)
  Q_PROPERTY(double glowRadius READ glowRadius WRITE setGlowRadius NOTIFY changed)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)

 public:
  explicit GlowTilePainting(QQuickItem* parent = nullptr);
  QColor glow() const { return glow_; }
  void setGlow(const QColor& color);
  QColor stroke() const { return stroke_; }
  void setStroke(const QColor& color);
  double glowRadius() const { return glowRadius_; }
  void setGlowRadius(double radius);
  double radius() const { return radius_; }
  void setRadius(double radius);
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  QColor glow_;
  QColor stroke_;
  double glowRadius_ = 50;
  double radius_ = 9;
};

}  // namespace dz::ui
