/*
 * Takes a picked image file to the stored receipt logo and on to the thumbnail the page shows.
 * `pick` asks the picker for a file, `finishImport` converts the answer through `receiptLogoPng`
 * and writes `logoData`, and the watch set up in `attach` then runs `refreshLogo`, which rebuilds
 * the data URL. `logoSource_` is therefore derived only from the app state, never straight from a
 * pick. `synced_` caches whether commerce settings exist and blocks local edits while they do.
 */
#include "ui/settings/receipt_logo_model.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <span>

#include "printing/thresholded_logo.h"
#include "state/app_state.h"
#include "ui/settings/settings_texts.h"

namespace dz::ui {

std::optional<std::string> receiptLogoPng(const std::string& bytes) {
  const auto logo = printing::makeThresholdedLogo(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      printing::kLogoMaxWidth, printing::kLogoThreshold);
  if (!logo) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !logo->save(&buffer, "PNG") || png.isEmpty()) {
    return std::nullopt;
  }
  return png.toStdString();
}

// `picker_` copies `dialog_`, so `dialog_` must stay declared before it in the class: members
// initialise in declaration order.
ReceiptLogoModel::ReceiptLogoModel(QObject* parent)
    : ViewModel(parent), dialog_(std::make_shared<DialogImageFilePicker>()), picker_(dialog_) {}

ReceiptLogoModel::~ReceiptLogoModel() = default;

void ReceiptLogoModel::attach(AppContext& context) {
  app_ = &context.app();
  // Read before the watch is added, so the callback compares against a real starting value and
  // signals only when settings appear or vanish, not on every change inside them.
  synced_ = app_->commerceSettings.get().has_value();
  bridge_.watch(
      [this] {
        const bool synced = app_->commerceSettings.get().has_value();
        if (synced != synced_) {
          synced_ = synced;
          emit modeChanged();
        }
      },
      app_->commerceSettings);
  bridge_.watch([this] { refreshLogo(); }, app_->logoData);
  refreshLogo();
  emit modeChanged();
}

void ReceiptLogoModel::setPicker(std::shared_ptr<platform::ImageFilePicker> picker) {
  picker_ = std::move(picker);
}

void ReceiptLogoModel::refreshLogo() {
  QString source;
  if (const auto& data = app_->logoData.get(); data && !data->empty()) {
    const QByteArray bytes = QByteArray::fromStdString(*data);
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull()) {
      // PNG keeps every logo as it is shown; JPEG bytes of a synced logo are re-encoded once.
      QByteArray png = bytes;
      // Tests the stored bytes, not the decoded image; bytes that are already PNG go into the URL
      // untouched.
      if (!bytes.startsWith("\x89PNG")) {
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
      }
      source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }
  }
  if (source == logoSource_) return;
  logoSource_ = source;
  emit logoChanged();
}

void ReceiptLogoModel::pick() {
  if (app_ == nullptr || synced_ || importing_ || !picker_) return;
  // Set before the picker is called: one that answers inside the call would otherwise clear the
  // flag first and leave it stuck on.
  setImporting(true);
  // The answer may come after the model is destroyed; the guard is null by then and the answer is
  // ignored.
  QPointer<ReceiptLogoModel> guard(this);
  picker_->pickImageFile([guard](platform::PickedImageFile file) {
    if (guard) guard->finishImport(file);
  });
}

void ReceiptLogoModel::finishImport(const platform::PickedImageFile& file) {
  // Cleared before any return, so every outcome allows the next pick.
  setImporting(false);
  using Outcome = platform::PickedImageFile::Outcome;
  if (file.outcome == Outcome::cancelled) return;
  const auto png = file.outcome == Outcome::picked ? receiptLogoPng(file.bytes) : std::nullopt;
  if (!png) {
    app_->showToast(settings_texts::kLogoLoadFailed);
    return;
  }
  if (synced_) return;  // the platform took over the logo while the picker was open
  app_->logoData.set(*png);
}

void ReceiptLogoModel::remove() {
  if (app_ == nullptr || synced_) return;
  app_->logoData.set(std::nullopt);
}

void ReceiptLogoModel::setImporting(bool importing) {
  if (importing == importing_) return;
  importing_ = importing;
  emit importingChanged();
}

}  // namespace dz::ui
