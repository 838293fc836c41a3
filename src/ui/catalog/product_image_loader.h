#pragma once
// ProductImageLoader: the picture of one product for ProductImageView ("ProductImageLoader" in
// Dz.Catalog), loaded through the app state's product image store, and ProductPicture, the item
// that draws it (scaled to fill, the overflow cut).
//
// Loading is keyed on productId|imagePath|fullResolution. Each change of the key clears the
// picture at once (the placeholder shows) and loads again once per event-loop turn: a host
// gives the id and the image path through separate bindings that update one after the other
// (a reused cell, a card whose path follows its id through its own model), so a load started
// at the first change would pair one product's id with another's image path and fetch, cache or
// show a photo under the wrong product. The load: nothing without an image path; the full
// picture when `fullResolution`; else the memory cache, or the thumbnail. Every load carries
// the generation it was started in and lands only while that generation is current, so a late
// picture never reaches a view that was since given another product. While a thumbnail view
// shows no picture, each change of the image pre-cache counter tries the thumbnail again.
// GUI thread only.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <boost/asio/awaitable.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>

#include "model/domain_types.h"
#include "services/media/product_image_store.h"
#include "ui/bridge/app_context.h"
#include "ui/bridge/turn_coalescer.h"

namespace dz::ui {

// Where pictures come from: the app state's ProductImageStore unless a test gives its own.
struct ProductImageSource {
  std::function<services::ImagePtr(const model::Product&)> memory;
  std::function<boost::asio::awaitable<services::ImagePtr>(model::Product)> thumbnail;
  std::function<boost::asio::awaitable<services::ImagePtr>(model::Product)> full;
};

class ProductImageLoader : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The product: its id, image path, category key, abbreviation and name.
  Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY productChanged)
  Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY productChanged)
  Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY productChanged)
  Q_PROPERTY(QString abbr READ abbr WRITE setAbbr NOTIFY productChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY productChanged)
  // Load the full picture instead of the thumbnail.
  Q_PROPERTY(bool fullResolution READ fullResolution WRITE setFullResolution NOTIFY productChanged)
  // A picture is shown.
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
  // The placeholder's colour: the product's category colour when its category is known.
  Q_PROPERTY(bool hasCategoryColor READ hasCategoryColor NOTIFY categoryColorChanged)
  Q_PROPERTY(QColor categoryColor READ categoryColor NOTIFY categoryColorChanged)

 public:
  explicit ProductImageLoader(QObject* parent = nullptr);
  ~ProductImageLoader() override;

  QString productId() const { return productId_; }
  void setProductId(const QString& value);
  QString imagePath() const { return imagePath_; }
  void setImagePath(const QString& value);
  QString category() const { return category_; }
  void setCategory(const QString& value);
  QString abbr() const { return abbr_; }
  void setAbbr(const QString& value);
  QString name() const { return name_; }
  void setName(const QString& value);
  bool fullResolution() const { return fullResolution_; }
  void setFullResolution(bool value);

  bool hasImage() const { return !image_.isNull(); }
  const QImage& image() const { return image_; }
  bool hasCategoryColor() const { return categoryColor_.isValid(); }
  QColor categoryColor() const { return categoryColor_; }
  // Incremented by every load run; a result of an older run is dropped.
  std::uint64_t generation() const { return generation_; }

  // Replaces the picture source (tests); takes effect from the next load.
  void setImageSource(ProductImageSource source);

 signals:
  void productChanged();
  void imageChanged();
  void categoryColorChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  model::Product product() const;
  void keyChanged();
  void reload();
  void loadThumbnail(std::uint64_t generation);
  void land(std::uint64_t generation, const services::ImagePtr& image);
  void setImage(QImage image);
  void refreshCategoryColor();

  QString productId_, imagePath_, category_, abbr_, name_;
  bool fullResolution_ = false;
  QImage image_;
  QColor categoryColor_;
  std::uint64_t generation_ = 0;
  ProductImageSource source_;
  // The load after a change of the key, once the turn's bindings have all landed.
  TurnCoalescer reloads_{this, [this] { reload(); }};
  boost::signals2::scoped_connection catalogueChanged_;
};

class ProductPicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The loader whose picture is drawn.
  Q_PROPERTY(dz::ui::ProductImageLoader* loader READ loader WRITE setLoader NOTIFY loaderChanged)
  // The picture is clipped to a rounded rectangle of this corner radius; with `roundBottom`
  // false only the top corners are rounded.
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
  Q_PROPERTY(bool roundBottom READ roundBottom WRITE setRoundBottom NOTIFY shapeChanged)

 public:
  explicit ProductPicture(QQuickItem* parent = nullptr);
  ProductImageLoader* loader() const { return loader_; }
  void setLoader(ProductImageLoader* loader);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  bool roundBottom() const { return roundBottom_; }
  void setRoundBottom(bool round);
  void paint(QPainter* painter) override;

 signals:
  void loaderChanged();
  void shapeChanged();

 private:
  QPointer<ProductImageLoader> loader_;
  QMetaObject::Connection imageConnection_;
  qreal radius_ = 0;
  bool roundBottom_ = true;
};

}  // namespace dz::ui
