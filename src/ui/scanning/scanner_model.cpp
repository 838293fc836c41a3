/*
 * Turns scanned and typed codes into added units and drives the confirmation card.
 * handleScannedCode() trims a code, holds back quick repeats and looks it up in the catalogue. A
 * hit goes through add() and setFound(); a miss clears the card and fills notFoundCode_, which
 * blocks further codes until closeNotFound(). productCreated() joins the same add-and-show path
 * for a product that was just saved. The card's getters read found_, so foundChanged refreshes
 * them together.
 */
#include "ui/scanning/scanner_model.h"

#include <QGuiApplication>

#include "model/number_format.h"
#include "model/registries.h"
#include "model/unicode_text.h"
#include "state/app_state.h"
#include "store/synced_rows.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/scanning/scanner_panels.h"
#include "ui/scanning/scanning_texts.h"

namespace dz::ui {

namespace {
namespace t = scanning_texts;
QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

ScannerModel::ScannerModel(QObject* parent) : ViewModel(parent) {
  // No camera has been set yet, so this probes the default backend; setCamera() probes again once
  // one is given.
  reprobe();
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
      // Camera permission can change while the user is in the system settings, so the probe is
      // repeated on return.
      if (s == Qt::ApplicationActive) reprobe();
    });
  }
}

void ScannerModel::attach(AppContext& context) {
  // The card's price follows the tenant's currency.
  bridge_.watch([this] { emit foundChanged(); }, context.app().tenant);
}

void ScannerModel::setShopId(const QString& id) {
  if (shopId_ == id) return;
  shopId_ = id;
  emit shopIdChanged();
}

void ScannerModel::setAddsToHost(bool value) {
  if (addsToHost_ == value) return;
  addsToHost_ = value;
  emit addsToHostChanged();
}

void ScannerModel::setCamera(QObject* camera) {
  if (camera_ == camera) return;
  camera_ = camera;
  emit cameraChanged();
  reprobe();
}

void ScannerModel::reprobe() {
  const int value = availabilityValue(cameraBackendOr(camera_).currentAvailability());
  // availability_ starts at 0, so a first probe that finds the camera usable emits nothing.
  if (value == availability_) return;
  availability_ = value;
  emit availabilityChanged();
}

QString ScannerModel::title() const {
  const auto& shops = model::catalogShopIndex();
  const auto shop = shops.find(shopId_.toStdString());
  // An id that is not in the index gets the new-order title.
  return qs(std::string(t::kScannerTitlePrefix) +
            (shop != shops.end() ? shop->second.name : std::string(t::kNewOrder)));
}

QString ScannerModel::hint() const { return QString::fromUtf8(t::kAimHint); }

QString ScannerModel::foundId() const { return found_ ? qs(found_->productId) : QString(); }
QString ScannerModel::foundName() const { return found_ ? qs(found_->name) : QString(); }
QString ScannerModel::foundBarcode() const { return found_ ? qs(found_->barcode) : QString(); }
QString ScannerModel::foundAbbr() const { return found_ ? qs(found_->abbr) : QString(); }
QString ScannerModel::foundImagePath() const { return found_ ? qs(found_->imagePath) : QString(); }
QString ScannerModel::foundCategory() const { return found_ ? qs(found_->cat) : QString(); }
QString ScannerModel::foundPack() const { return found_ ? qs(found_->pack) : QString(); }

QString ScannerModel::foundDetail() const { return foundBrandPart() + foundPrice(); }

QString ScannerModel::foundBrandPart() const {
  // Uses the same condition as foundPrice(), so without a context foundDetail() is empty rather
  // than a brand with a trailing separator.
  if (!found_ || !appContext()) return {};
  return qs(found_->brand + t::kBrandSeparator);
}

QString ScannerModel::foundPrice() const {
  if (!found_ || !appContext()) return {};
  // A price the store could not read shows no figure.
  if (!found_->price) return QString::fromUtf8(t::kNoFigure);
  const auto& tenant = appContext()->app().tenant.get();
  return qs(model::formatMoney(*found_->price, static_cast<int>(tenant.currencyDecimals),
                               tenant.currency));
}

QString ScannerModel::addedText() const {
  return QString::fromUtf8(addsToHost_ ? t::kAddedToTransfer : t::kAddedToOrder);
}

void ScannerModel::handleScannedCode(const QString& raw) {
  // Comes before the guard fields are touched, so codes dropped while the sheet is open do not
  // count as the last scan.
  if (notFoundCode_) return;
  const std::string code = model::trimWhitespaceAndNewlines(raw.toStdString());
  if (code.empty()) return;
  const auto now = clock_();
  // A repeat after 1000 ms is dropped and one after 1200 ms is accepted. Dropped repeats do not
  // move lastScanAt_, so a code held in view adds a unit about every 1200 ms; a different code
  // passes at once. The code is compared first because lastScanAt_ starts at time_point::min(),
  // and subtracting that could overflow. On the first scan lastScanCode_ is empty and the
  // subtraction is skipped.
  if (code == lastScanCode_ && now - lastScanAt_ < kRepeatGuard) return;
  lastScanCode_ = code;
  lastScanAt_ = now;

  auto product = model::catalogProductByBarcode(code);
  if (!product) {
    // Takes down the previous product's card, so it does not stay up for a code that has no
    // product.
    setFound(std::nullopt);
    notFoundCode_ = QString::fromStdString(code);
    emit notFoundCodeChanged();
    return;
  }
  // Must precede setFound(), which moves the product away.
  add(product->productId);
  setFound(std::move(product));
}

void ScannerModel::closeNotFound() {
  if (!notFoundCode_) return;
  notFoundCode_.reset();
  emit notFoundCodeChanged();
}

void ScannerModel::productCreated(const store::SyncedProduct& saved) {
  // The values are positional and must follow the member order of model::Product.
  model::Product product{saved.name,  saved.brand,   saved.categoryKey, saved.pack,
                         saved.unit,  saved.price,   saved.abbr,        saved.barcode,
                         saved.id,    saved.imagePath};
  model::upsertCatalogProduct(product);
  add(saved.id);
  // Comes last because it moves product, which the catalogue call above still needs.
  setFound(std::move(product));
}

void ScannerModel::add(const std::string& productId) {
  if (addsToHost_) {
    emit productAdded(QString::fromStdString(productId));
  } else if (appContext()) {
    // Reached only when the host does not take the products; without a context either, nothing is
    // added.
    appContext()->app().addToCart(productId);
  }
}

void ScannerModel::setFound(std::optional<model::Product> product) {
  // Only none-to-none is silent. Finding the same product again still emits foundChanged.
  if (!found_ && !product) return;
  found_ = std::move(product);
  emit foundChanged();
}

}  // namespace dz::ui
