/*
 * Paints two items for QML: a rounded square with a diagonal gradient and a white disc, and a
 * rounded tile with a glow rising from its bottom edge. The setters go through store and emit
 * `changed` only when a value differs; each constructor connects that signal to update(), which
 * schedules a repaint. Setters therefore never paint directly, and a new property needs only the
 * same pattern to redraw.
 */
#include "ui/login/brand_painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace dz::ui {

namespace {

// Compares exactly, doubles included, and reports whether the member changed, so setting an equal
// value causes neither a signal nor a repaint.
template <typename T>
bool store(T& member, const T& value) {
  if (member == value) return false;
  member = value;
  return true;
}

}  // namespace

MarkPainting::MarkPainting(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &MarkPainting::changed, this, [this] { update(); });
}

void MarkPainting::setFrom(const QColor& color) {
  if (store(from_, color)) emit changed();
}
void MarkPainting::setTo(const QColor& color) {
  if (store(to_, color)) emit changed();
}
void MarkPainting::setMirrored(bool mirrored) {
  if (store(mirrored_, mirrored)) emit changed();
}

// All measures scale with the shorter side. A 40 by 60 item paints a 40 square at its top left,
// with corner radius 12 and a disc 16 wide centred at (20, 20.8).
void MarkPainting::paint(QPainter* painter) {
  const double side = std::min(width(), height());
  if (side <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF square(0, 0, side, side);
  // Mirroring swaps the gradient's corners only; the shape is symmetric from left to right.
  QLinearGradient fill(mirrored_ ? square.topRight() : square.topLeft(),
                       mirrored_ ? square.bottomLeft() : square.bottomRight());
  fill.setColorAt(0, from_);
  fill.setColorAt(1, to_);
  QPainterPath path;
  path.addRoundedRect(square, 0.3 * side, 0.3 * side);
  painter->fillPath(path, fill);

  QColor disc(Qt::white);
  disc.setAlphaF(0.92f);
  const double diameter = 0.4 * side;
  const QPointF centre(side / 2, side / 2 + 0.02 * side);
  // Without this the ellipse would also be outlined with the painter's current pen.
  painter->setPen(Qt::NoPen);
  painter->setBrush(disc);
  painter->drawEllipse(centre, diameter / 2, diameter / 2);
}

GlowTilePainting::GlowTilePainting(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &GlowTilePainting::changed, this, [this] { update(); });
}

void GlowTilePainting::setGlow(const QColor& color) {
  if (store(glow_, color)) emit changed();
}
void GlowTilePainting::setStroke(const QColor& color) {
  if (store(stroke_, color)) emit changed();
}
void GlowTilePainting::setGlowRadius(double radius) {
  if (store(glowRadius_, radius)) emit changed();
}
void GlowTilePainting::setRadius(double radius) {
  if (store(radius_, radius)) emit changed();
}

void GlowTilePainting::paint(QPainter* painter) {
  // The inset below takes half a point from each side, so a width or height of 1 would leave
  // nothing to fill.
  if (width() <= 1 || height() <= 1) return;
  painter->setRenderHint(QPainter::Antialiasing);
  // The outline is drawn inside the tile, centred half a point in from its edge.
  const QRectF tile = QRectF(0, 0, width(), height()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(tile, radius_, radius_);
  // Centred on the middle of the bottom edge; beyond glowRadius_ the last stop continues, so the
  // rest of the tile stays clear.
  QRadialGradient fill(QPointF(width() / 2, height()), glowRadius_);
  // The outer stop keeps the glow's own colour and drops only its opacity.
  QColor clear = glow_;
  clear.setAlphaF(0);
  fill.setColorAt(0, glow_);
  fill.setColorAt(1, clear);
  painter->fillPath(path, fill);
  painter->setPen(QPen(stroke_, 1));
  // drawPath fills as well as strokes, so a brush set here would cover the glow.
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(path);
}

}  // namespace dz::ui
