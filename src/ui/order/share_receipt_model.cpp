/*
 * Turns a receipt into a PDF in a temporary folder of its own and lets the user open it or copy it
 * elsewhere. A tap goes through startExport, which waits for a frame, to runExport, which builds
 * and writes the file or ends in fail. The popup has no flag of its own: a non-empty folder_ means
 * it is open, so setting or clearing that string is what opens or closes it. exporting_ stays true
 * from the tap until fail or closeSheet, so it also blocks a second export while the popup is
 * open.
 */
#include "ui/order/share_receipt_model.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QQuickWindow>
#include <QSaveFile>
#include <QUuid>

#include <memory>

#include "model/tenant_slug.h"
#include "platform/save_file_dialog.h"
#include "platform/url_opener.h"
#include "printing/receipt_file_name.h"
#include "printing/receipt_pdf.h"
#include "state/app_state.h"
#include "ui/order/receipt_texts.h"

namespace dz::ui {

namespace texts = receipt_texts;

ShareReceiptModel::ShareReceiptModel(QObject* parent) : ViewModel(parent) {}

ShareReceiptModel::~ShareReceiptModel() {
  // The folder is removed directly and not through closeSheet, so no change signals are emitted
  // from a model being destroyed.
  QObject::disconnect(frameWait_);
  removeFolder();
}

void ShareReceiptModel::attach(AppContext&) {}

void ShareReceiptModel::setSource(QObject* source) {
  if (source_ == source) return;
  source_ = source;
  emit sourceChanged();
}

void ShareReceiptModel::setFormat(int format) {
  if (format_ == format) return;
  format_ = format;
  emit formatChanged();
}

void ShareReceiptModel::setAnchor(QQuickItem* anchor) {
  if (anchor_ == anchor) return;
  anchor_ = anchor;
  emit anchorChanged();
}

QString ShareReceiptModel::accessibilityHint() const {
  return exporting_ ? QString::fromUtf8(texts::kExporting) : QString();
}

QUrl ShareReceiptModel::fileUrl() const {
  if (folder_.isEmpty()) return {};
  return QUrl::fromLocalFile(QDir(folder_).filePath(fileName_));
}

QString ShareReceiptModel::openTitle() const { return QString::fromUtf8(texts::kOpenPdf); }
QString ShareReceiptModel::saveTitle() const { return QString::fromUtf8(texts::kSaveCopy); }

void ShareReceiptModel::setExporting(bool exporting) {
  if (exporting_ == exporting) return;
  exporting_ = exporting;
  emit exportingChanged();
}

void ShareReceiptModel::startExport() {
  if (exporting_) return;
  setExporting(true);
  // The build blocks the GUI thread: let the window paint the busy label first.
  QQuickWindow* window = anchor_ ? anchor_->window() : nullptr;
  if (window && window->isVisible()) {
    // With `this` as context the slot runs on the model's thread even if the render thread emits
    // the signal, and the connection ends with the model.
    frameWait_ = connect(window, &QQuickWindow::frameSwapped, this, [this] {
      // One shot: left connected, each later frame would queue another build.
      QObject::disconnect(frameWait_);
      QMetaObject::invokeMethod(this, &ShareReceiptModel::runExport, Qt::QueuedConnection);
    });
    // An idle window may swap no frame by itself, and the export would then never start.
    window->update();
  } else {
    QMetaObject::invokeMethod(this, &ShareReceiptModel::runExport, Qt::QueuedConnection);
  }
}

void ShareReceiptModel::runExport() {
  // The call arrives through the event queue, so the state is checked again: a second run with the
  // popup open would overwrite folder_ and leave the first folder behind.
  if (!exporting_ || sheetOpen()) return;
  // A cross cast from QObject to the interface; it gives null when the source was destroyed or is
  // not a ReceiptSource, and the export then fails.
  auto* owner = dynamic_cast<ReceiptSource*>(source_.data());
  const auto receipt = owner ? owner->receiptToShare() : std::nullopt;
  if (!attached()) return fail();
  if (!receipt) return fail(owner ? owner->receiptRefusal() : std::nullopt);

  const std::string slug = model::tenantSlug(*appContext()->app().ud);
  // Thermal80 is 0 and A4 is 1. Only equality with A4 is tested, so another value such as 5 gives
  // the thermal receipt.
  const bool a4 = format_ == ReceiptFormat::A4;
  const auto bytes = a4 ? printing::makeA4ReceiptPDF(*receipt) : printing::makeThermalReceiptPDF(*receipt);
  if (!bytes || bytes->isEmpty()) return fail();
  const QString name = QString::fromStdString(a4 ? printing::a4ReceiptFileName(*receipt, slug)
                                                 : printing::receiptFileName(*receipt, slug));

  const QString folder =
      QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  if (!QDir().mkpath(folder)) return fail();
  const QString path = QDir(folder).filePath(name);
  QSaveFile file(path);
  // The steps stop at the first failure. Permissions are narrowed before the bytes go in and set
  // again on the final path after commit. A short write, say 900 of 1000 bytes, skips commit, so
  // no partial PDF appears under the final name.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                       file.write(*bytes) == bytes->size() && file.commit() &&
                       QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!written) {
    // folder_ is not set yet, so removeFolder would not find this folder.
    QDir(folder).removeRecursively();
    return fail();
  }
  // Both fields are set before the signal, since its listeners read fileName and fileUrl.
  // exporting_ stays true until closeSheet.
  folder_ = folder;
  fileName_ = name;
  emit sheetOpenChanged();
}

void ShareReceiptModel::fail(const std::optional<std::string>& toast) {
  if (attached()) appContext()->app().showToast(toast ? *toast : std::string(texts::kExportFailed));
  setExporting(false);
}

void ShareReceiptModel::openFile() {
  if (!sheetOpen()) return;
  const QUrl url = fileUrl();
  // No viewer took the file: say so, and give the button back, unless this popup has gone by
  // the time the desktop answers.
  QPointer<ShareReceiptModel> guard(this);
  // Each export has its own UUID folder, so the path identifies the popup that asked; a late
  // answer for an earlier one no longer matches and is dropped.
  const QString folder = folder_;
  const auto answered = [guard, folder](bool opened) {
    if (opened || guard.isNull() || guard->folder_ != folder) return;
    if (guard->attached()) guard->appContext()->app().showToast(texts::kExportFailed);
    guard->closeSheet();
  };
  if (attached() && appContext()->urlOpener()) {
    appContext()->urlOpener()->openChecked(url.toString(QUrl::FullyEncoded).toStdString(),
                                           answered);
  } else {
    answered(QDesktopServices::openUrl(url));
  }
}

namespace {

// Writes `bytes` to the local file of `target`, replacing what is there; false when it cannot.
bool writeCopy(const QUrl& target, const QByteArray& bytes) {
  if (!target.isLocalFile()) return false;
  QSaveFile out(target.toLocalFile());
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace

bool ShareReceiptModel::saveCopy(const QUrl& target) {
  if (!sheetOpen()) return false;
  QFile source(QDir(folder_).filePath(fileName_));
  // The popup stays open whether or not the copy succeeds; closing it is left to the caller.
  const bool copied = source.open(QIODevice::ReadOnly) && writeCopy(target, source.readAll());
  if (!copied && attached()) appContext()->app().showToast(texts::kExportFailed);
  return copied;
}

void ShareReceiptModel::saveCopyAs() {
  if (!sheetOpen()) return;
  platform::SaveFileDialog* dialog = attached() ? appContext()->saveFileDialog().get() : nullptr;
  QFile source(QDir(folder_).filePath(fileName_));
  // A non-null dialog also implies an attached context, which the appPtr call below relies on.
  if (dialog == nullptr || !source.open(QIODevice::ReadOnly)) {
    if (attached()) appContext()->app().showToast(texts::kExportFailed);
    return;
  }
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  platform::SaveFileRequest request{texts::kSaveCopy, folder.toStdString(), fileName_.toStdString(),
                                    "PDF (*.pdf)", "pdf"};
  // The answer may come after the popup and this model are gone (the screen closed while the
  // dialog was open), and with them the export folder: the copy is written from the bytes held
  // here, and a failure is still told through the app state while it lives.
  QPointer<ShareReceiptModel> self(this);
  std::weak_ptr<state::AppState> app = appContext()->appPtr();
  // The bytes are read while the callback is being created, before the dialog can answer.
  dialog->askSavePath(std::move(request), [self, app, bytes = source.readAll()](
                                              std::optional<std::string> path) {
    if (!path) return;  // cancelled: the popup stays open
    if (!writeCopy(QUrl::fromLocalFile(QString::fromStdString(*path)), bytes)) {
      if (const auto state = app.lock()) state->showToast(texts::kExportFailed);
    }
    if (self) self->closeSheet();
  });
}

void ShareReceiptModel::closeSheet() {
  if (!sheetOpen()) return;
  // Clearing folder_ first makes sheetOpen() false by the time the signal goes out; the button is
  // released last. A second call returns at the check above.
  removeFolder();
  fileName_.clear();
  emit sheetOpenChanged();
  setExporting(false);
}

void ShareReceiptModel::removeFolder() {
  if (folder_.isEmpty()) return;
  QDir(folder_).removeRecursively();  // a failure to remove is ignored
  folder_.clear();
}

}  // namespace dz::ui
