/*
 * Holds one product's working copy beside the row it was opened with, and turns QML's calls into
 * edits, saves, deletes and photo choices. The inputs may arrive in any order; once the context is
 * attached they lead to edit(), which resets the form and announces it. Field setters change the
 * working copy, and validation and the dirty check are computed from it on demand. Saving and
 * deleting run as guarded tasks on the app's main executor, with a flag raised for their duration,
 * and a successful answer leads to dismissRequested. Transfer uses the same save path before it
 * fills the load list.
 */
#include "ui/catalog/product_editor_model.h"

// GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc, released with free) and then
// reports the pair as mismatched; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "model/money_amount.h"
#include "model/number_format.h"
#include "model/unicode_text.h"
#include "platform/qt/qt_image_codec.h"
#include "services/media/jpeg_encoding.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/product_editor_logic.h"
#include "ui/kit/view_kit.h"

namespace dz::ui {

namespace asio = boost::asio;
namespace texts = catalog_texts;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The picture in a file, or null when the file cannot be read or is not a picture.
std::shared_ptr<const platform::Image> readPicture(const std::filesystem::path& file) {
  // The whole file is read into memory first; the view handed to the decoder only borrows those
  // bytes, so they have to stay alive until decode returns.
  QFile input(QString::fromStdString(file.string()));
  if (!input.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = input.readAll();
  return platform::QtImageCodec().decode(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
      FileDialogPhotoPicker::kMaxPixelSize);
}

// The save routine: the normalised row, then the photo step. The row is written by the app
// state; the picked picture is encoded and queued as the product's pending photo.
asio::awaitable<ProductEditorModel::SaveOutcome> saveRoutine(
    std::shared_ptr<state::AppState> app, store::SyncedProduct product, bool isNew,
    std::shared_ptr<const platform::Image> picked) {
  using Outcome = ProductEditorModel::SaveOutcome;
  const std::string id = product.id;
  // The row goes first, so a failed write never leaves a photo queued for a product that was not
  // stored. The parameters are held by value because the routine outlives the call that started
  // it, and the shared app pointer keeps the state alive across this wait.
  if (!co_await app->saveProduct(product.normalized(), isNew)) co_return Outcome::saveFailed;
  if (!picked) co_return Outcome::saved;
  const auto jpeg = services::encodeProductImageForUpload(platform::QtImageCodec(), *picked);
  // The row is already stored here, so an encoding failure is reported apart from saveFailed: the
  // caller must know that only the photo is missing.
  if (!jpeg) {
    app->showToast(texts::kPhotoEncodeFailed);
    co_return Outcome::photoFailed;
  }
  app->queueProductImage(*jpeg, id);
  co_return Outcome::saved;
}

}  // namespace

ProductEditorModel::ProductEditorModel(QObject* parent)
    : ViewModel(parent), fileDialog_(std::make_unique<FileDialogPhotoPicker>()) {
  // One draft is made and copied, not two made, so the pair compares equal and a freshly built
  // editor has no unsaved changes.
  product_ = store::SyncedProduct::newDraft();
  original_ = product_;
}

ProductEditorModel::~ProductEditorModel() = default;

void ProductEditorModel::attach(AppContext& context) {
  fileDialog_->setDesktopDialog(context.imageFileDialog());
  auto& app = context.app();
  // The getters for categories, currency and stock read the app state on each call, so the
  // watchers only have to emit the matching signal; there is no cached copy to refresh.
  bridge_.watch([this] { emit categoriesChanged(); }, app.syncedCategories);
  bridge_.watch([this] { emit tenantChanged(); }, app.tenant);
  bridge_.watch([this] { emit stockChanged(); }, app.syncedLocations, app.availabilityByProduct);
  // The blocking message depends on whether a stock location is known.
  bridge_.watch([this] { emit formChanged(); }, app.syncedLocations, app.tenant);
  // Inputs set before the context came were kept but could not be opened, so they are opened now.
  openFromInputs();
}

void ProductEditorModel::setProductId(const QString& id) {
  // Setting the same id again must not reopen the product, as that would throw away what the rep
  // has typed.
  if (id == productIdInput_) return;
  productIdInput_ = id;
  openFromInputs();
}

void ProductEditorModel::setIsNew(bool value) {
  if (value == isNew_) return;
  isNew_ = value;
  openFromInputs();
}

// QML sets the product id, isNew and the context in any order: each opens the editor on what
// is known so far (the synced row of the id, or a fresh draft).
void ProductEditorModel::openFromInputs() {
  // Without the context there are no synced rows to search; attach calls this again once there is
  // one.
  if (!attached()) return;
  if (isNew_) {
    edit(store::SyncedProduct::newDraft(), true);
    return;
  }
  const std::string id = productIdInput_.toStdString();
  if (id.empty()) return;
  // An id that matches no synced row leaves the editor's present contents as they are.
  for (const auto& row : appContext()->app().syncedProducts.get()) {
    if (row.id == id) {
      edit(row, false);
      return;
    }
  }
}

void ProductEditorModel::edit(store::SyncedProduct product, bool isNew) {
  isNew_ = isNew;
  // isNew_ decides the title, while stored_ decides whether a save adds or updates. They part when
  // a new product's row is stored but its photo fails: isNew_ stays true and stored_ becomes true.
  stored_ = !isNew;
  product_ = product;
  original_ = std::move(product);
  // Before the context is attached the tenant's decimals are unknown, so 2 is used.
  const int decimals =
      attached() ? static_cast<int>(appContext()->app().tenant->currencyDecimals) : 2;
  // A stored price that cannot be read starts the field empty: the rep types one before saving.
  priceText_ = product_.price
                   ? QString::fromStdString(initialPriceText(*product_.price, decimals))
                   : QString();
  picked_.reset();
  // Whatever belonged to the previous product is dropped here. saving_ and deleting_ are left
  // alone, because they belong to tasks that may still be running and that lower them when they
  // end.
  confirmDiscard_ = confirmDelete_ = showImageSourceMenu_ = capturingCamera_ = false;
  scanningBarcode_ = false;
  newCategory_.reset();
  // Needs product_ to be set already, since the pending file is looked up by its id. It emits
  // photoChanged itself, which is why that signal is not in the list below.
  loadPendingPreview();
  emit openedChanged();
  emit tenantChanged();
  emit formChanged();
  emit categoriesChanged();
  emit stockChanged();
  emit newCategoryChanged();
  emit scanningBarcodeChanged();
}

void ProductEditorModel::loadPendingPreview() {
  // Cleared first, so that a missing or unreadable file leaves no preview from an earlier product.
  pending_.reset();
  if (attached()) {
    if (const auto file = appContext()->app().productImagePending.fileURL(product_.id)) {
      pending_ = readPicture(*file);
    }
  }
  emit photoChanged();
}

QString ProductEditorModel::productId() const { return q(product_.id); }

void ProductEditorModel::setContentWidth(qreal width) {
  if (width == contentWidth_) return;
  contentWidth_ = width;
  emit layoutChanged();
}

qreal ProductEditorModel::tileSide() const {
  // In the compact layout the tile gives up 80 of the width and stays within 0 to 300: a width of
  // 360 gives 280, 500 gives 300 and 60 gives 0.
  return compact() ? std::clamp<qreal>(contentWidth_ - 80, 0, 300) : 300;
}

QString ProductEditorModel::title() const {
  return QString::fromUtf8(isNew_ ? texts::kNewProductTitle : texts::kEditProductTitle);
}

// ---- The form

QString ProductEditorModel::name() const { return q(product_.name); }
QString ProductEditorModel::brand() const { return q(product_.brand); }
QString ProductEditorModel::pack() const { return q(product_.pack); }
QString ProductEditorModel::unit() const { return q(product_.unit); }
QString ProductEditorModel::barcode() const { return q(product_.barcode); }
void ProductEditorModel::setName(const QString& t) { editField(&store::SyncedProduct::name, t); }
void ProductEditorModel::setBrand(const QString& t) { editField(&store::SyncedProduct::brand, t); }
// The field shows the pack in the layout's reading order (inReadingOrder); the marks that puts
// in front are not the rep's.
void ProductEditorModel::setPack(const QString& t) {
  editField(&store::SyncedProduct::pack, withoutDirectionMarks(t));
}
void ProductEditorModel::setUnit(const QString& t) { editField(&store::SyncedProduct::unit, t); }
void ProductEditorModel::setBarcode(const QString& t) {
  editField(&store::SyncedProduct::barcode, t);
}

void ProductEditorModel::editField(std::string store::SyncedProduct::*field, const QString& text) {
  std::string value = text.toStdString();
  // An unchanged value emits nothing, so a field writing back the text it was just given does not
  // start another round of notifications.
  if (product_.*field == value) return;
  product_.*field = std::move(value);
  changed();
}

void ProductEditorModel::setPriceText(const QString& text) {
  if (text == priceText_) return;
  priceText_ = text;
  // A text that does not read leaves the last price; the blocking message keeps it unsaved.
  if (const auto price = readPriceText(text.toStdString())) product_.price = *price;
  changed();
}

void ProductEditorModel::changed() { emit formChanged(); }

QStringList ProductEditorModel::categoryNames() const {
  // Entry 0 stands for no category and is there even without a context, so a synced category at
  // position i appears at i + 1. categoryIndex and chooseCategory rely on that shift.
  QStringList names{QString::fromUtf8(texts::kNoCategory)};
  if (!attached()) return names;
  for (const auto& category : appContext()->app().syncedCategories.get()) {
    names.append(q(category.name));
  }
  return names;
}

int ProductEditorModel::categoryIndex() const {
  // An empty key is the "none" entry, which needs no lookup. A key that is not in the synced list
  // gives -1, kept apart from 0 so that an unknown category is not shown as none.
  if (product_.categoryKey.empty()) return 0;
  if (!attached()) return -1;
  const auto& categories = appContext()->app().syncedCategories.get();
  for (std::size_t i = 0; i < categories.size(); ++i) {
    if (categories[i].key == product_.categoryKey) return static_cast<int>(i) + 1;
  }
  return -1;
}

QString ProductEditorModel::categoryLabel() const {
  const int index = categoryIndex();
  // An unknown key gets an empty label.
  if (index < 0) return {};
  return categoryNames().value(index);
}

QString ProductEditorModel::categoryKey() const { return q(product_.categoryKey); }

void ProductEditorModel::chooseCategory(int index) {
  if (index == 0) {
    editField(&store::SyncedProduct::categoryKey, QString());
  } else if (attached()) {
    const auto& categories = appContext()->app().syncedCategories.get();
    // Valid choices run from 1 to the number of categories: with four of them, index 3 takes
    // categories[2] and index 5 is ignored. The list is read at the time of the call, so an index
    // from an older, longer list cannot reach past its end.
    if (index < 1 || index > static_cast<int>(categories.size())) return;
    editField(&store::SyncedProduct::categoryKey, q(categories[index - 1].key));
  }
  // editField announces only formChanged, but the category properties notify through this signal.
  emit categoriesChanged();
}

QString ProductEditorModel::currency() const {
  return attached() ? q(appContext()->app().tenant->currency) : QString();
}

QString ProductEditorModel::validationMessage() const {
  const bool hasLocation = attached() && !appContext()->app().storeLocationId().empty();
  // The typed text is judged, not product_.price, because the price keeps its last readable value
  // when the text does not read.
  const auto message =
      productFormMessage(product_.name, priceText_.toStdString(), hasLocation);
  return message ? q(*message) : QString();
}

bool ProductEditorModel::hasUnsavedChanges() const {
  // The comparison is by value, so typing a field back to its opening text makes the form
  // unchanged again. The picked picture is not part of the row and has to be counted separately.
  return !(product_ == original_) || picked_ != nullptr;
}

bool ProductEditorModel::canSave() const {
  return !saving_ && !deleting_ && validationMessage().isEmpty();
}

QString ProductEditorModel::deleteMessage() const {
  return QString::fromUtf8(texts::kDeleteMessagePrefix) + name() +
         QString::fromUtf8(texts::kDeleteMessageSuffix);
}

// ---- Save, discard, delete

void ProductEditorModel::requestCancel() {
  if (!cancelEnabled()) return;
  // The flag only raises the question; the editor closes from discard() if the rep confirms.
  if (hasUnsavedChanges()) {
    confirmDiscard_ = true;
    emit formChanged();
    return;
  }
  emit dismissRequested();
}

void ProductEditorModel::discard() {
  confirmDiscard_ = false;
  emit formChanged();
  emit dismissRequested();
}

void ProductEditorModel::closeDiscardDialog() {
  confirmDiscard_ = false;
  emit formChanged();
}

void ProductEditorModel::save() {
  if (!canSave()) return;
  // A failed photo also answers false here, so the editor stays open with the picked picture and
  // the rep can try again.
  runSave([this](bool saved) {
    if (saved) emit dismissRequested();
  });
}

void ProductEditorModel::runSave(std::function<void(bool)> done) {
  // Raising saving_ before the task starts makes this check stop a second save while the first one
  // runs.
  if (!attached() || saving_) return;
  // Never write a price that is negative or not a number, whatever called the routine.
  if (!validationMessage().isEmpty() || !product_.price || !model::isMoneyAmount(*product_.price) ||
      *product_.price < 0) {
    return;
  }
  auto& context = *appContext();
  saving_ = true;
  emit formChanged();
  // The picture sent with this save is remembered, because the rep may pick another one before the
  // answer comes.
  auto picked = picked_;
  // The routine gets its own copy of product_ and the add-or-update choice as it stands now, so
  // later edits do not reach a running save. The handlers capture a bare this; the guard object
  // passed in the second argument is what keeps them from running on a destroyed editor.
  spawnGuarded(
      context.app().mainExecutor(), this,
      saveRoutine(context.appPtr(), product_, !stored_, picked),
      [this, picked, done = std::move(done)](SaveOutcome outcome) {
        // Lowered before done runs, so that a transfer continuing from there finds the save
        // finished.
        saving_ = false;
        // Once the row is stored a later save updates it rather than adding it again.
        if (outcome != SaveOutcome::saveFailed) stored_ = true;
        // The picture is now queued as the pending photo, so the picked one is released and the
        // pending preview is read again. A picture chosen during the save is a different pointer
        // and stays picked.
        if (outcome == SaveOutcome::saved && picked) {
          if (picked_ == picked) picked_.reset();
          loadPendingPreview();
        }
        emit formChanged();
        done(outcome == SaveOutcome::saved);
      },
      [this](std::exception_ptr) {
        // An exception leaves stored_ as it was and does not call done: the editor stays open, and
        // the next attempt adds or updates just as this one would have.
        saving_ = false;
        emit formChanged();
      });
}

void ProductEditorModel::requestDelete() {
  if (deleting_) return;
  confirmDelete_ = true;
  emit formChanged();
}

void ProductEditorModel::closeDeleteDialog() {
  confirmDelete_ = false;
  emit formChanged();
}

void ProductEditorModel::confirmDeletion() {
  confirmDelete_ = false;
  // A save may be running while the dialog is up, so it is checked here as well. The dialog's flag
  // is already down by then, and the signal is needed even when the deletion is refused, or the
  // dialog would stay on screen.
  if (!attached() || deleting_ || saving_) {
    emit formChanged();
    return;
  }
  auto& app = appContext()->app();
  deleting_ = true;
  emit formChanged();
  // Shared by the normal answer and the exception, which counts as not deleted. In either case the
  // flag comes down, and the editor closes only when the product is gone.
  const auto finish = [this](bool deleted) {
    deleting_ = false;
    emit formChanged();
    if (deleted) emit dismissRequested();
  };
  spawnGuarded(app.mainExecutor(), this, app.deleteProduct(product_), finish,
               [finish](std::exception_ptr) { finish(false); });
}

// ---- The new-category sheet

QVariantMap ProductEditorModel::newCategory() const {
  // With the sheet closed there is no draft, and QML gets an empty map.
  if (!newCategory_) return {};
  const auto& c = *newCategory_;
  return {{QStringLiteral("id"), q(c.id)},         {QStringLiteral("key"), q(c.key)},
          {QStringLiteral("name"), q(c.name)},     {QStringLiteral("colorL"), c.colorL},
          {QStringLiteral("colorC"), c.colorC},    {QStringLiteral("colorH"), c.colorH}};
}

void ProductEditorModel::openNewCategory() {
  newCategory_ = store::SyncedCategory::newDraft();
  emit newCategoryChanged();
}

void ProductEditorModel::categorySaved(const QString& key) {
  // The key is taken even if the synced list does not hold the new category yet. Until it does,
  // categoryIndex gives -1 and the label is empty; the watcher on the synced categories refreshes
  // both.
  editField(&store::SyncedProduct::categoryKey, key);
  emit categoriesChanged();
}

void ProductEditorModel::closeNewCategory() {
  if (!newCategory_) return;
  newCategory_.reset();
  emit newCategoryChanged();
}

// ---- The barcode capture sheet

void ProductEditorModel::openBarcodeScanner() {
  if (scanningBarcode_) return;
  scanningBarcode_ = true;
  emit scanningBarcodeChanged();
}

void ProductEditorModel::barcodeCaptured(const QString& code) {
  setBarcode(code);
  closeBarcodeScanner();
}

void ProductEditorModel::closeBarcodeScanner() {
  if (!scanningBarcode_) return;
  scanningBarcode_ = false;
  emit scanningBarcodeChanged();
}

// ---- The photo

void ProductEditorModel::setPickedImage(std::shared_ptr<const platform::Image> image) {
  picked_ = std::move(image);
  // Two signals are needed: the tile follows photoChanged, while the dirty check, which counts the
  // picked picture, follows formChanged. A null image takes the choice back.
  emit photoChanged();
  emit formChanged();
}

void ProductEditorModel::setFilePicker(std::shared_ptr<PhotoFilePicker> picker) {
  filePicker_ = std::move(picker);
}

PhotoFilePicker& ProductEditorModel::filePicker() {
  // The two branches have different types, so the cast gives the conditional one common base
  // reference.
  return filePicker_ ? *filePicker_ : static_cast<PhotoFilePicker&>(*fileDialog_);
}

QString ProductEditorModel::tileContent() const {
  switch (photoTileContent(picked_ != nullptr, pending_ != nullptr, product_.imagePath)) {
    case PhotoTile::picked: return QStringLiteral("picked");
    case PhotoTile::pending: return QStringLiteral("pending");
    case PhotoTile::stored: return QStringLiteral("stored");
    case PhotoTile::placeholder: break;
  }
  return QStringLiteral("placeholder");
}

QImage ProductEditorModel::tileImage() const {
  // Follows the order of photoTileContent, picked before pending, so the picture agrees with
  // tileContent. A stored picture gives a null image here, since QML shows it from imagePath
  // instead.
  if (picked_) return platform::QtImageCodec::toQImage(*picked_);
  if (pending_) return platform::QtImageCodec::toQImage(*pending_);
  return {};
}

bool ProductEditorModel::hasImage() const {
  return photoTileContent(picked_ != nullptr, pending_ != nullptr, product_.imagePath) !=
         PhotoTile::placeholder;
}

QString ProductEditorModel::photoLabel() const {
  return QString::fromUtf8(hasImage() ? texts::kChangePhotoLabel : texts::kAddPhotoLabel);
}

QString ProductEditorModel::badgeText() const {
  return QString::fromUtf8(hasImage() ? texts::kChangeBadge : texts::kAddBadge);
}

QString ProductEditorModel::imagePath() const { return q(product_.imagePath); }
QString ProductEditorModel::abbr() const {
  // Taken from a normalised copy, the same form saveRoutine writes, so the tile shows the
  // abbreviation a save would store.
  return q(product_.normalized().abbr);
}

void ProductEditorModel::openPhotoSources() {
  showImageSourceMenu_ = true;
  emit photoChanged();
}

void ProductEditorModel::closePhotoSources() {
  showImageSourceMenu_ = false;
  emit photoChanged();
}

void ProductEditorModel::pickFromLibrary() {
  closePhotoSources();
  // The picker may answer after the editor has been destroyed; the QPointer is null by then and
  // the answer is dropped.
  QPointer<ProductEditorModel> self(this);
  if (!(attached() && appContext()->imagePicker())) {
    // No photo library but the file dialog: a file it cannot read is told, as for "from files",
    // instead of passing for a cancel.
    fileDialog_->pickImageFile([self](std::optional<std::filesystem::path> file) {
      if (self) self->importFile(file);
    });
    return;
  }
  appContext()->imagePicker()->pickFromLibrary([self](std::shared_ptr<const platform::Image> image) {
    // A null image leaves an earlier choice in place, where passing it on to setPickedImage would
    // clear it.
    if (self && image) self->setPickedImage(std::move(image));
  });
}

void ProductEditorModel::captureFromCamera() {
  closePhotoSources();
  capturingCamera_ = true;
  emit photoChanged();
}

void ProductEditorModel::cameraCaptured(const QImage& picture) {
  capturingCamera_ = false;
  // A cancelled capture only closes the sheet; a picture chosen earlier remains.
  if (picture.isNull()) {
    emit photoChanged();
    return;
  }
  // ARGB32 puts each pixel in one 32-bit value, which is what lets the rows below be read as
  // uint32_t.
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb.width()) * argb.height());
  // Rows are copied one at a time because QImage may pad its scan lines, while the target is
  // packed: at width 640, row 2 starts at element 1280.
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    std::copy(line, line + argb.width(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb.width());
  }
  setPickedImage(platform::QtImageCodec::fromArgb(argb.width(), argb.height(), pixels.data()));
}

void ProductEditorModel::cameraUnavailable() {
  capturingCamera_ = false;
  emit photoChanged();
  // The flag was lowered and announced first, so the camera sheet is told to close before the
  // library opens.
  pickFromLibrary();
}

void ProductEditorModel::importFromFiles() {
  closePhotoSources();
  QPointer<ProductEditorModel> self(this);
  filePicker().pickImageFile([self](std::optional<std::filesystem::path> file) {
    if (self) self->importFile(file);
  });
}

void ProductEditorModel::importFile(const std::optional<std::filesystem::path>& file) {
  if (!file) return;  // cancelled
  // Decoded before anything is replaced, so an unreadable file costs the rep only a message and
  // the earlier picture stays.
  auto image = readPicture(*file);
  if (!image) {
    if (attached()) appContext()->app().showToast(texts::kUnreadableFile);
    return;
  }
  setPickedImage(std::move(image));
}

// ---- Stock and transfer

QVariantList ProductEditorModel::stockRows() const {
  QVariantList rows;
  if (!attached()) return rows;
  const auto& app = appContext()->app();
  const int decimals = static_cast<int>(app.tenant->currencyDecimals);
  // The ui:: prefix is needed, since inside this method the plain name finds the member function
  // and not the free one.
  for (const auto& row :
       ui::stockRows(app.syncedLocations.get(), app.availabilityByProduct.get(), product_.id)) {
    // The quantity travels as ready text, so the row carries its own muted flag, true for 0 and
    // below and false from 1 up.
    rows.append(QVariantMap{
        {QStringLiteral("locationId"), q(row.locationId)},
        {QStringLiteral("name"), q(row.name)},
        {QStringLiteral("qtyText"),
         q(model::formatNumber(static_cast<double>(row.qty), decimals))},
        {QStringLiteral("muted"), row.qty < 1},
    });
  }
  return rows;
}

void ProductEditorModel::transfer() {
  if (!attached() || saving_ || deleting_) return;
  // Changes are saved before the product goes on the list. An invalid form gets a toast here,
  // because runSave would return without a word.
  if (hasUnsavedChanges()) {
    if (!validationMessage().isEmpty()) {
      appContext()->app().showToast(texts::kCompleteBeforeTransfer);
      return;
    }
    // The transfer goes on only after a complete save; if the row or the photo fails, the load
    // list and the console mode stay untouched and the editor remains open.
    runSave([this](bool saved) {
      if (saved) finishTransfer();
    });
    return;
  }
  finishTransfer();
}

void ProductEditorModel::finishTransfer() {
  // The context is used unchecked: transfer has tested attached() before either way of getting
  // here.
  auto& app = appContext()->app();
  std::optional<std::int64_t> current;
  const auto& draft = app.loadDraft.get();
  if (const auto at = draft.find(product_.id); at != draft.end()) current = at->second;
  // The quantity is set, not added, so repeating the shortcut does not raise it: a product listed
  // with 4 keeps 4, and one not on the list gets 1.
  app.setLoadDraftQty(product_.id, transferQuantity(current));
  app.consoleMode.set(state::AppState::ConsoleMode::move);
  // Comes last, after the list and the mode are set, since the owner may close the editor in
  // response.
  emit dismissRequested();
}

QVariantMap ProductEditorModel::texts() const {
  // The constants are UTF-8 bytes and are decoded as such.
  const auto t = [](const char* text) { return QString::fromUtf8(text); };
  return {
      {QStringLiteral("cancel"), t(texts::kCancel)},
      {QStringLiteral("save"), t(texts::kSave)},
      {QStringLiteral("productSection"), t(texts::kProductSection)},
      {QStringLiteral("name"), t(texts::kNameField)},
      {QStringLiteral("brand"), t(texts::kBrandField)},
      {QStringLiteral("category"), t(texts::kCategoryField)},
      {QStringLiteral("newCategory"), t(texts::kNewCategory)},
      {QStringLiteral("pack"), t(texts::kPackField)},
      {QStringLiteral("unit"), t(texts::kUnitField)},
      {QStringLiteral("barcode"), t(texts::kBarcodeField)},
      {QStringLiteral("scanBarcode"), t(texts::kScanBarcode)},
      {QStringLiteral("pricingSection"), t(texts::kPricingSection)},
      {QStringLiteral("price"), t(texts::kPriceField)},
      {QStringLiteral("pricePlaceholder"), t(texts::kPricePlaceholder)},
      {QStringLiteral("deleteProduct"), t(texts::kDeleteProduct)},
      {QStringLiteral("discardTitle"), t(texts::kDiscardTitle)},
      {QStringLiteral("discard"), t(texts::kDiscard)},
      {QStringLiteral("keepEditing"), t(texts::kKeepEditing)},
      {QStringLiteral("deleteTitle"), t(texts::kDeleteTitle)},
      {QStringLiteral("delete"), t(texts::kDelete)},
      {QStringLiteral("photoTitle"), t(texts::kPhotoTitle)},
      {QStringLiteral("takePhoto"), t(texts::kTakePhoto)},
      {QStringLiteral("pickFromLibrary"), t(texts::kPickFromLibrary)},
      {QStringLiteral("pickFromFiles"), t(texts::kPickFromFiles)},
      {QStringLiteral("stockByLocation"), t(texts::kStockByLocation)},
      {QStringLiteral("transferStock"), t(texts::kTransferStock)},
  };
}

}  // namespace dz::ui
