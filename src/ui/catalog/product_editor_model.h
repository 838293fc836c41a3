#pragma once
// ProductEditorModel: the view-model of the product editor ("ProductEditorModel" in
// Dz.Catalog). It edits a working copy of one synced product row (a new one or an existing one)
// and holds everything the editor decides: the form's texts and the price reading, the blocking
// message, the dirty check, the save routine with its photo step, the discard and delete
// dialogs, the new-category sheet, the barcode capture sheet, the photo tile and its sources
// (the camera among them), the stock rows and the transfer shortcut. The editor closes itself by emitting dismissRequested().
//
// Saves, deletes and the category save run as app-state tasks that outlive the editor; only
// their answer to a gone editor is dropped. GUI thread only.
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image_codec.h"
#include "store/synced_rows.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/photo_file_picker.h"

namespace dz::ui {

class ProductEditorModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The product to edit: an existing product's id, or isNew for a fresh draft.
  Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY openedChanged)
  Q_PROPERTY(bool isNew READ isNew WRITE setIsNew NOTIFY openedChanged)
  // The width offered to the editor; below 800 the compact layout.
  Q_PROPERTY(qreal contentWidth READ contentWidth WRITE setContentWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
  // The photo tile's side.
  Q_PROPERTY(qreal tileSide READ tileSide NOTIFY layoutChanged)
  Q_PROPERTY(QString title READ title NOTIFY openedChanged)

  // The form's fields (the rep's text, kept as typed).
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
  Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY formChanged)
  Q_PROPERTY(QString pack READ pack WRITE setPack NOTIFY formChanged)
  Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY formChanged)
  Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY formChanged)
  Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY formChanged)
  // The category picker: "بدون" then the synced categories; the chosen one (-1: a key that is
  // not among them) and its label.
  Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoriesChanged)
  Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoriesChanged)
  Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY categoriesChanged)
  Q_PROPERTY(QString currency READ currency NOTIFY tenantChanged)

  // The message that blocks saving; "" when the form saves.
  Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY formChanged)
  Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY formChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
  Q_PROPERTY(bool deleting READ deleting NOTIFY formChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
  // Cancel and the transfer shortcut: not while saving or deleting.
  Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY formChanged)
  Q_PROPERTY(bool deleteEnabled READ deleting NOTIFY formChanged)

  // The dialogs and sheets, each the editor's own flag.
  Q_PROPERTY(bool confirmDiscard READ confirmDiscard NOTIFY formChanged)
  Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY formChanged)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY formChanged)
  // The new-category sheet is up, and the draft it starts from ({id, key, name, colorL,
  // colorC, colorH}, as the category editor takes it).
  Q_PROPERTY(bool newCategoryOpen READ newCategoryOpen NOTIFY newCategoryChanged)
  Q_PROPERTY(QVariantMap newCategory READ newCategory NOTIFY newCategoryChanged)
  // The barcode capture sheet is up.
  Q_PROPERTY(bool scanningBarcode READ scanningBarcode NOTIFY scanningBarcodeChanged)

  // The photo tile: "picked", "pending", "stored" or "placeholder"; the picture for the first
  // two; its accessibility label and badge.
  Q_PROPERTY(QString tileContent READ tileContent NOTIFY photoChanged)
  Q_PROPERTY(QImage tileImage READ tileImage NOTIFY photoChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY photoChanged)
  Q_PROPERTY(QString photoLabel READ photoLabel NOTIFY photoChanged)
  Q_PROPERTY(QString badgeText READ badgeText NOTIFY photoChanged)
  // The stored picture's product, for ProductImageView.
  Q_PROPERTY(QString imagePath READ imagePath NOTIFY openedChanged)
  Q_PROPERTY(QString abbr READ abbr NOTIFY openedChanged)
  Q_PROPERTY(QString categoryKey READ categoryKey NOTIFY categoriesChanged)
  Q_PROPERTY(bool showImageSourceMenu READ showImageSourceMenu NOTIFY photoChanged)
  // The camera sheet is up.
  Q_PROPERTY(bool capturingCamera READ capturingCamera NOTIFY photoChanged)
  // The file dialog the screen shows while a file or library request waits.
  Q_PROPERTY(QObject* fileDialog READ fileDialog CONSTANT)

  // The active locations with the product's quantity: [{locationId, name, qtyText, muted}].
  Q_PROPERTY(QVariantList stockRows READ stockRows NOTIFY stockChanged)

  // The fixed texts, by key.
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  // What the save routine ended with.
  enum class SaveOutcome { saveFailed, photoFailed, saved };

  explicit ProductEditorModel(QObject* parent = nullptr);
  ~ProductEditorModel() override;

  // Starts editing `product` (the catalogue's ProductDraft); the pending photo preview loads.
  void edit(store::SyncedProduct product, bool isNew);
  // The working copy and the row the editor opened with.
  const store::SyncedProduct& product() const { return product_; }
  const store::SyncedProduct& originalProduct() const { return original_; }
  // The picture chosen since opening (as a picker would set it) and the pending file's picture.
  void setPickedImage(std::shared_ptr<const platform::Image> image);
  const std::shared_ptr<const platform::Image>& pickedImage() const { return picked_; }
  const std::shared_ptr<const platform::Image>& pendingPreview() const { return pending_; }
  // Replaces the file picker of "اختيار من الملفات" (tests); the file dialog by default.
  void setFilePicker(std::shared_ptr<PhotoFilePicker> picker);

  QString productId() const;
  void setProductId(const QString& id);
  bool isNew() const { return isNew_; }
  void setIsNew(bool value);
  qreal contentWidth() const { return contentWidth_; }
  void setContentWidth(qreal width);
  bool compact() const { return contentWidth_ < 800; }
  qreal tileSide() const;
  QString title() const;

  QString name() const;
  void setName(const QString& text);
  QString brand() const;
  void setBrand(const QString& text);
  QString pack() const;
  void setPack(const QString& text);
  QString unit() const;
  void setUnit(const QString& text);
  QString barcode() const;
  void setBarcode(const QString& text);
  QString priceText() const { return priceText_; }
  void setPriceText(const QString& text);
  QStringList categoryNames() const;
  int categoryIndex() const;
  QString categoryLabel() const;
  QString categoryKey() const;
  QString currency() const;

  QString validationMessage() const;
  bool hasUnsavedChanges() const;
  bool saving() const { return saving_; }
  bool deleting() const { return deleting_; }
  bool canSave() const;
  bool cancelEnabled() const { return !saving_ && !deleting_; }
  bool confirmDiscard() const { return confirmDiscard_; }
  bool confirmDelete() const { return confirmDelete_; }
  QString deleteMessage() const;
  bool newCategoryOpen() const { return newCategory_.has_value(); }
  QVariantMap newCategory() const;
  bool scanningBarcode() const { return scanningBarcode_; }

  QString tileContent() const;
  QImage tileImage() const;
  bool hasImage() const;
  QString photoLabel() const;
  QString badgeText() const;
  QString imagePath() const;
  QString abbr() const;
  bool showImageSourceMenu() const { return showImageSourceMenu_; }
  bool capturingCamera() const { return capturingCamera_; }
  QObject* fileDialog() const { return fileDialog_.get(); }
  QVariantList stockRows() const;
  QVariantMap texts() const;

  // A category of the picker, by its index in categoryNames (0: none).
  Q_INVOKABLE void chooseCategory(int index);
  // "إلغاء": asks to discard when there are changes, else closes.
  Q_INVOKABLE void requestCancel();
  // The discard dialog: "تجاهل" closes the editor; the other button only the dialog.
  Q_INVOKABLE void discard();
  Q_INVOKABLE void closeDiscardDialog();
  // "حفظ": the save routine, then closes on success. Ignored while the form does not validate
  // or while a save or delete runs.
  Q_INVOKABLE void save();
  // "حذف المنتج" and its dialog.
  Q_INVOKABLE void requestDelete();
  Q_INVOKABLE void confirmDeletion();
  Q_INVOKABLE void closeDeleteDialog();
  // "تصنيف جديد" opens the category editor's sheet on a fresh draft; a category saved there
  // is chosen (categorySaved with its key); the sheet's closing clears the draft.
  Q_INVOKABLE void openNewCategory();
  Q_INVOKABLE void categorySaved(const QString& key);
  Q_INVOKABLE void closeNewCategory();
  // The barcode row's scan button and its capture sheet: a captured code (already trimmed by
  // the sheet) becomes the barcode; the sheet's closing lowers the flag.
  Q_INVOKABLE void openBarcodeScanner();
  Q_INVOKABLE void barcodeCaptured(const QString& code);
  Q_INVOKABLE void closeBarcodeScanner();
  // The photo tile and its source dialog.
  Q_INVOKABLE void openPhotoSources();
  Q_INVOKABLE void closePhotoSources();
  // The photo library, or where the app has none the file dialog (a file it cannot read is
  // told with "تعذّر قراءة الملف المختار", as from files).
  Q_INVOKABLE void pickFromLibrary();
  // "التقاط صورة": the camera sheet. Its picture (null when the rep cancelled) lowers the flag
  // and, when there is one, becomes the picked picture.
  Q_INVOKABLE void captureFromCamera();
  Q_INVOKABLE void cameraCaptured(const QImage& picture);
  // The device has no camera to use: the camera sheet gives way to the photo library.
  Q_INVOKABLE void cameraUnavailable();
  Q_INVOKABLE void importFromFiles();
  // "تحويل المخزون": saves first when there are changes, puts the product on the transfer list,
  // switches the console to moving stock and closes.
  Q_INVOKABLE void transfer();

 signals:
  void openedChanged();
  void layoutChanged();
  void formChanged();
  void categoriesChanged();
  void tenantChanged();
  void newCategoryChanged();
  void scanningBarcodeChanged();
  void photoChanged();
  void stockChanged();
  // The editor is done: its owner closes it.
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  void openFromInputs();
  void editField(std::string store::SyncedProduct::*field, const QString& text);
  void changed();
  void loadPendingPreview();
  void importFile(const std::optional<std::filesystem::path>& file);
  // Runs the save routine with `saving` raised; `done` gets whether it answered true.
  void runSave(std::function<void(bool)> done);
  void finishTransfer();
  PhotoFilePicker& filePicker();

  QString productIdInput_;
  bool isNew_ = false;
  qreal contentWidth_ = 1024;
  store::SyncedProduct product_;
  store::SyncedProduct original_;
  // The product row exists in the store (opened existing, or a save of the new one succeeded).
  bool stored_ = false;
  QString priceText_;
  bool saving_ = false;
  bool deleting_ = false;
  bool confirmDiscard_ = false;
  bool confirmDelete_ = false;
  std::optional<store::SyncedCategory> newCategory_;
  bool scanningBarcode_ = false;
  bool showImageSourceMenu_ = false;
  bool capturingCamera_ = false;
  std::shared_ptr<const platform::Image> picked_;
  std::shared_ptr<const platform::Image> pending_;
  std::unique_ptr<FileDialogPhotoPicker> fileDialog_;
  std::shared_ptr<PhotoFilePicker> filePicker_;  // null: the file dialog
};

}  // namespace dz::ui
