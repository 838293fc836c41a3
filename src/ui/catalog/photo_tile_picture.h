#pragma once
// PhotoTilePicture ("PhotoTilePicture" in Dz.Catalog): draws a picture scaled to fill its item
// with the aspect ratio kept and the overflow cut, clipped to a rounded rectangle. The product
// editor's photo tile uses it for a picked or pending photo. GUI thread only.
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class PhotoTilePicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit PhotoTilePicture(QQuickItem* parent = nullptr);
  QImage image() const { return image_; }
  void setImage(const QImage& image);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  void paint(QPainter* painter) override;

 signals:
  void imageChanged();
  void radiusChanged();

 private:
  QImage image_;
  qreal radius_ = 0;
};

}  // namespace dz::ui
