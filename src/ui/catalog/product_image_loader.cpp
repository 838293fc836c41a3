/*
 * Loads the picture of one product and paints it. A changed key clears the picture, advances the
 * generation and asks for a reload; the reload takes the full, memory or thumbnail route, and all
 * three end in land(), which compares generations before the picture is replaced. No load runs
 * before a context is attached, so values set earlier wait for the first load. The painted item
 * keeps no picture of its own: it reads the loader's image on each paint and repaints on
 * imageChanged.
 */
#include "ui/catalog/product_image_loader.h"

#include <QPainter>
#include <QPainterPath>

#include "model/registries.h"
#include "platform/qt/qt_image_codec.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/kit/theme.h"

namespace dz::ui {

namespace {

// A null pointer becomes a null QImage, which land() takes as "nothing found".
QImage toQImage(const services::ImagePtr& image) {
  return image ? platform::QtImageCodec::toQImage(*image) : QImage();
}

}  // namespace

ProductImageLoader::ProductImageLoader(QObject* parent) : ViewModel(parent) {}

ProductImageLoader::~ProductImageLoader() = default;

#define DZ_PRODUCT_SETTER(Setter, member, reloads)  \
  void ProductImageLoader::Setter(const QString& value) { \
    if (value == member) return;                     \
    member = value;                                  \
    if (reloads) keyChanged();                       \
    emit productChanged();                           \
  }
// Only the id and the path pass true. The abbreviation and name still travel with a load through
// product(), but a change to them alone starts none. keyChanged() runs before the signal, so a
// listener on productChanged already sees the old picture gone.
DZ_PRODUCT_SETTER(setProductId, productId_, true)
DZ_PRODUCT_SETTER(setImagePath, imagePath_, true)
DZ_PRODUCT_SETTER(setAbbr, abbr_, false)
DZ_PRODUCT_SETTER(setName, name_, false)
#undef DZ_PRODUCT_SETTER

void ProductImageLoader::setCategory(const QString& value) {
  if (value == category_) return;
  category_ = value;
  refreshCategoryColor();
  emit productChanged();
}

void ProductImageLoader::setFullResolution(bool value) {
  if (value == fullResolution_) return;
  fullResolution_ = value;
  keyChanged();
  emit productChanged();
}

// attach() tests only the thumbnail function to decide whether a source was given, so a source set
// here must fill all three.
void ProductImageLoader::setImageSource(ProductImageSource source) { source_ = std::move(source); }

void ProductImageLoader::attach(AppContext& context) {
  auto& app = context.app();
  if (!source_.thumbnail) {
    // The lambdas hold the store by shared pointer, so it lives as long as this source does.
    const std::shared_ptr<services::ProductImageStore> store = app.productImages;
    source_.memory = [store](const model::Product& p) { return store->memoryImage(p); };
    source_.thumbnail = [store](model::Product p) { return store->image(std::move(p)); };
    source_.full = [store](model::Product p) { return store->fullImage(std::move(p)); };
  }
  // The pre-cache counter moved: a thumbnail view without a picture tries again.
  bridge_.watch(
      [this] {
        // A requested reload is left to do the work, since the key may be half set until it runs.
        // The retry keeps the current generation, so a thumbnail load still under way for the same
        // key may land as well.
        if (!fullResolution_ && image_.isNull() && !imagePath_.isEmpty() && !reloads_.due()) {
          loadThumbnail(generation_);
        }
      },
      app.imageCacheRemaining);
  QPointer<ProductImageLoader> guard(this);
  catalogueChanged_ = app.objectChanged.connect([guard] {
    if (guard) guard->refreshCategoryColor();
  });
  refreshCategoryColor();
  // Called directly rather than through reloads_, so a picture in the memory cache shows before
  // attach() returns.
  reload();
}

model::Product ProductImageLoader::product() const {
  model::Product p;
  p.productId = productId_.toStdString();
  p.imagePath = imagePath_.toStdString();
  p.cat = category_.toStdString();
  p.abbr = abbr_.toStdString();
  p.name = name_.toStdString();
  return p;
}

void ProductImageLoader::keyChanged() {
  if (!attached()) return;
  // What was shown or on its way belongs to the old key; the new key may be half set yet.
  ++generation_;
  setImage(QImage());
  reloads_.request();
}

void ProductImageLoader::reload() {
  reloads_.done();
  // Only results of this run may land. If an id and a path set in one turn took the counter from 5
  // to 7, this makes it 8, and a picture started under 5 is dropped.
  const std::uint64_t generation = ++generation_;
  setImage(QImage());
  // The context may have gone before a posted load ran (the window torn down).
  if (!attached() || imagePath_.isEmpty()) return;
  if (fullResolution_) {
    spawnGuarded(appContext()->app().mainExecutor(), this, source_.full(product()),
                 [this, generation](services::ImagePtr image) { land(generation, image); });
    return;
  }
  loadThumbnail(generation);
}

void ProductImageLoader::loadThumbnail(std::uint64_t generation) {
  const model::Product p = product();
  // A hit lands within this call, without a turn of the executor.
  if (auto cached = source_.memory(p)) {
    land(generation, cached);
    return;
  }
  // spawnGuarded hands the result over only while this loader exists; `this` is safe inside.
  spawnGuarded(appContext()->app().mainExecutor(), this, source_.thumbnail(p),
               [this, generation](services::ImagePtr image) { land(generation, image); });
}

void ProductImageLoader::land(std::uint64_t generation, const services::ImagePtr& image) {
  if (generation != generation_) return;  // the view shows another product by now
  QImage picture = toQImage(image);
  // An empty result leaves the picture alone: after a reload the placeholder stays and the counter
  // can trigger a retry, and a late miss cannot wipe a picture that a retry already brought.
  if (!picture.isNull()) setImage(std::move(picture));
}

void ProductImageLoader::setImage(QImage image) {
  if (image.isNull() && image_.isNull()) return;
  image_ = std::move(image);
  emit imageChanged();
}

void ProductImageLoader::refreshCategoryColor() {
  // Stays invalid when the category is unknown, which hasCategoryColor() reports as false.
  QColor color;
  const auto& index = model::catalogCategoryIndex();
  const auto found = index.find(category_.toStdString());
  if (found != index.end()) {
    color = Theme::instance().oklch(found->second.l, found->second.c, found->second.h);
  }
  if (color == categoryColor_) return;
  categoryColor_ = color;
  emit categoryColorChanged();
}

ProductPicture::ProductPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ProductPicture::setLoader(ProductImageLoader* loader) {
  if (loader == loader_) return;
  // Without this the former loader would go on repainting the item.
  disconnect(imageConnection_);
  loader_ = loader;
  if (loader) {
    imageConnection_ = connect(loader, &ProductImageLoader::imageChanged, this, [this] { update(); });
  }
  update();
  emit loaderChanged();
}

void ProductPicture::setRadius(qreal radius) {
  if (radius == radius_) return;
  radius_ = radius;
  update();
  emit shapeChanged();
}

void ProductPicture::setRoundBottom(bool round) {
  if (round == roundBottom_) return;
  roundBottom_ = round;
  update();
  emit shapeChanged();
}

void ProductPicture::paint(QPainter* painter) {
  if (!loader_ || !loader_->hasImage()) return;
  const QImage& image = loader_->image();
  // Fill the item keeping the aspect ratio; the overflow is cut evenly on both sides.
  const QSizeF box = size();
  // A 400 by 300 picture in a 100 by 100 item scales to about 133 by 100, so the target starts at
  // x = -16.7 and the clip cuts both sides.
  const QSizeF scaled = QSizeF(image.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
  const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
  QPainterPath shape;
  const QRectF bounds(QPointF(0, 0), box);
  shape.addRoundedRect(bounds, radius_, radius_);
  // Joining a plain rectangle over the lower half fills the two bottom corner arcs back in. In an
  // item 80 high it covers y from 40 to 80.
  if (!roundBottom_) {
    QPainterPath bottom;
    bottom.addRect(QRectF(0, box.height() / 2, box.width(), box.height() / 2));
    shape = shape.united(bottom);
  }
  painter->setClipPath(shape);
  painter->drawImage(target, image);
}

}  // namespace dz::ui
