/*
 * Paints an image so that it fills the item's rounded rectangle, cropping what overflows. The
 * setters store a value, emit its signal and schedule a repaint.
 */
#include "ui/catalog/photo_tile_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace dz::ui {

PhotoTilePicture::PhotoTilePicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void PhotoTilePicture::setImage(const QImage& image) {
  image_ = image;
  emit imageChanged();
  update();
}

void PhotoTilePicture::setRadius(qreal radius) {
  if (radius == radius_) return;
  radius_ = radius;
  emit radiusChanged();
  update();
}

void PhotoTilePicture::paint(QPainter* painter) {
  // Also keeps the scale below from dividing by a zero image size.
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QRectF bounds(0, 0, width(), height());
  QPainterPath clip;
  clip.addRoundedRect(bounds, radius_, radius_);
  painter->setClipPath(clip);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Fill: the larger of the two scales, centred, the overflow cut by the clip.
  const qreal scale = std::max(width() / image_.width(), height() / image_.height());
  // A 400 by 200 image in a 100 by 100 item has scale 0.5, is drawn 200 by 100 and starts at x =
  // -50, losing 50 on each side.
  const QSizeF drawn(image_.width() * scale, image_.height() * scale);
  const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                      drawn.width(), drawn.height());
  painter->drawImage(target, image_);
}

}  // namespace dz::ui
