#pragma once
// ShareReceiptModel: the view-model of ShareReceiptButton. A tap exports a receipt as a PDF (the
// 80 mm thermal receipt or the A4 invoice) into a fresh folder of the temporary directory, named
// by an upper-case UUID and readable by the owner alone, and opens the share popup on it: open
// the file in the desktop's PDF viewer or save a copy elsewhere. The folder is removed when the
// popup closes (or when the model goes away with the popup still open).
//
// `exporting` turns true at the tap, before anything heavy runs: the blocking PDF build waits for
// the next frame, so the dimmed label and the progress indicator are painted first. It turns false
// when the export fails (with the toast "تعذّر تصدير الإيصال", or the source's refusal when it
// refuses the receipt) or when the popup closes. A tap while it is true does nothing.
//
// Saving a copy asks where in the desktop's save dialog (the context's), on the user's documents
// folder with the file's name; the dialog itself asks before a file is replaced. The copy is
// written where the rep chose and the popup closes; a copy that cannot be written, or no dialog
// to ask with, shows the export failure toast. The copy is written even when the popup and this
// model went away while the dialog was open. A file no viewer would open shows the same toast
// and closes the popup.
//
// GUI thread only.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "printing/receipt_data.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

// What a share button exports from: the screen's view-model that holds the receipt.
class ReceiptSource {
 public:
  virtual ~ReceiptSource() = default;
  // The receipt to export now; nothing when there is none (the export then fails).
  virtual std::optional<printing::ReceiptData> receiptToShare() const = 0;
  // When there is no receipt because the source refuses to make one (its amounts cannot be
  // read), the toast that says so in place of the export failure; nothing otherwise. A retry
  // cannot succeed where this is given.
  virtual std::optional<std::string> receiptRefusal() const { return std::nullopt; }
};

// The two export forms, in this order: the 80 mm thermal receipt as one long page, and the A4
// invoice.
namespace ReceiptFormat {
Q_NAMESPACE
QML_ELEMENT
enum Format { Thermal80, A4 };
Q_ENUM_NS(Format)
}  // namespace ReceiptFormat

class ShareReceiptModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The object whose receipt is exported (a ReceiptSource view-model).
  Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(int format READ format WRITE setFormat NOTIFY formatChanged)
  // The button: its window paints the busy label before the build starts.
  Q_PROPERTY(QQuickItem* anchor READ anchor WRITE setAnchor NOTIFY anchorChanged)
  Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
  Q_PROPERTY(double labelOpacity READ labelOpacity NOTIFY exportingChanged)
  Q_PROPERTY(QString accessibilityHint READ accessibilityHint NOTIFY exportingChanged)
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)
  Q_PROPERTY(QString fileName READ fileName NOTIFY sheetOpenChanged)
  Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY sheetOpenChanged)
  Q_PROPERTY(QString openTitle READ openTitle CONSTANT)
  Q_PROPERTY(QString saveTitle READ saveTitle CONSTANT)

 public:
  explicit ShareReceiptModel(QObject* parent = nullptr);
  ~ShareReceiptModel() override;

  QObject* source() const { return source_; }
  void setSource(QObject* source);
  int format() const { return format_; }
  void setFormat(int format);
  QQuickItem* anchor() const { return anchor_; }
  void setAnchor(QQuickItem* anchor);
  bool exporting() const { return exporting_; }
  double labelOpacity() const { return exporting_ ? 0.5 : 1.0; }
  QString accessibilityHint() const;
  bool sheetOpen() const { return !folder_.isEmpty(); }
  QString fileName() const { return fileName_; }
  QUrl fileUrl() const;
  // The folder of the open popup's file; empty while no popup is open.
  QString folder() const { return folder_; }
  QString openTitle() const;
  QString saveTitle() const;

  // The button's tap.
  Q_INVOKABLE void startExport();
  // The popup's actions: open the file in the desktop's viewer (when none takes it, which the
  // desktop may tell only a moment later, the failure toast and the popup closes); copy it to `target` (a local
  // file URL from the save dialog; an existing file there is replaced). False when the copy failed
  // (with the failure toast).
  Q_INVOKABLE void openFile();
  Q_INVOKABLE bool saveCopy(const QUrl& target);
  // "حفظ نسخة": asks where in the save dialog; the answer is written with saveCopy and closes the
  // popup; a cancelled dialog leaves the popup open.
  Q_INVOKABLE void saveCopyAs();
  // The popup went away, whatever closed it: the folder is removed and the button is free again.
  Q_INVOKABLE void closeSheet();

  // The PDF build and write, run once the busy label was painted; public for tests that have no
  // window to wait for.
  void runExport();

 signals:
  void sourceChanged();
  void formatChanged();
  void anchorChanged();
  void exportingChanged();
  void sheetOpenChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void setExporting(bool exporting);
  // Ends the export with `toast`, or the export failure toast when none is given.
  void fail(const std::optional<std::string>& toast = std::nullopt);
  void removeFolder();

  QPointer<QObject> source_;
  QPointer<QQuickItem> anchor_;
  int format_ = ReceiptFormat::Thermal80;
  bool exporting_ = false;
  QString folder_;
  QString fileName_;
  QMetaObject::Connection frameWait_;
};

}  // namespace dz::ui
