/*
 * Draws a named icon from a bundled SVG in one colour. Name and weight are baked into the loaded
 * drawing, so their setters go through reloadDrawing(); size and colour are applied in paint(), so
 * theirs only request a repaint.
 */
#include "ui/kit/icon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include "ui/kit/icon_vocabulary.h"
#include "ui/kit/kit_resources.h"
#include "ui/kit/qt_text.h"
#include "ui/kit/theme.h"

namespace dz::ui {

double iconStrokeWidth(int weight) {
  // Weight 600 gives 2 + 0.5 * 1.5 = 2.75; 700 would give 3.125 and is held at 3, and 100 would
  // give 0.875 and is raised to 1.
  return std::clamp(2.0 + (weight - 400) / 400.0 * 1.5, 1.0, 3.0);
}

Icon::Icon(QQuickItem* parent) : QQuickPaintedItem(parent), color_(Theme::instance().ink2()) {
  ensureKitResources();
  setImplicitSize(size_, size_);
  // With the name still empty this loads the question mark.
  reloadDrawing();
}

void Icon::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  reloadDrawing();
  emit nameChanged();
}

void Icon::setIconSize(qreal size) {
  if (size == size_) return;
  size_ = size;
  setImplicitSize(size_, size_);
  update();
  emit sizeChanged();
}

void Icon::setWeight(int weight) {
  if (weight == weight_) return;
  weight_ = weight;
  reloadDrawing();
  emit weightChanged();
}

void Icon::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit colorChanged();
}

QString Icon::symbol() const { return toQString(iconSymbolName(name_.toStdString())); }

// The drawings are stroked at width 2; the weight rewrites that width before parsing.
void Icon::reloadDrawing() {
  const auto resource = iconResourceForSymbol(iconSymbolName(name_.toStdString()));
  QFile file(toQString(resource));
  QByteArray svg;
  if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
  if (svg.isEmpty()) qWarning("Icon: missing drawing %s", resource.data());
  const QByteArray stroke = "stroke-width=\"" + QByteArray::number(iconStrokeWidth(weight_)) + '"';
  // Matches this exact text only; strokes written with another width or another notation keep
  // theirs.
  svg.replace("stroke-width=\"2\"", stroke);
  drawing_.load(svg);
  update();
}

void Icon::paint(QPainter* painter) {
  if (!drawing_.isValid() || size_ <= 0) return;
  const qreal glyph = size_ * kIconGlyphScale;
  const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  // Rendered at device resolution and rounded up: size 20 at ratio 2 gives 18.4 * 2 = 36.8, so 37
  // pixels, which drawImage then scales into the box.
  const int pixels = std::max(1, static_cast<int>(std::ceil(glyph * ratio)));

  // Draw the glyph alone, then keep its coverage and paint it in the icon's colour.
  QImage tinted(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::transparent);
  {
    QPainter glyphPainter(&tinted);
    glyphPainter.setRenderHint(QPainter::Antialiasing);
    drawing_.render(&glyphPainter, QRectF(0, 0, pixels, pixels));
    // SourceIn keeps the alpha already in the image and replaces its colour, so the SVG's own
    // colours do not matter.
    glyphPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    glyphPainter.fillRect(tinted.rect(), color_);
  }
  const QRectF box((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(box, tinted);
}

}  // namespace dz::ui
