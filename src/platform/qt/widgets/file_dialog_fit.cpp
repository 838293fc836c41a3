#include "platform/qt/widgets/file_dialog_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace dz::platform::qt {

namespace {

// The smallest size at which the dialog's buttons and the list's four columns show whole in
// Arabic and in English, with room for the file names.
constexpr int kMinimumWidth = 880;
constexpr int kMinimumHeight = 540;
// Room around a heading's text inside its section (the sort arrow, the margins).
constexpr int kHeadingRoom = 36;
// Room around a value's text inside its cell (the item's margins and a gap to the next column).
constexpr int kValueRoom = 16;
// The file list's columns are name, size, type and modification time, in this order.
constexpr int kModifiedColumn = 3;

// The widest modification time the file list may show: the list writes it in the system
// locale's short date-time format, so every month's name and two-digit day and hour are tried.
int widestModificationTime(const QFontMetrics& metrics) {
  const QLocale locale = QLocale::system();
  int widest = 0;
  for (int month = 1; month <= 12; ++month) {
    const QDateTime sample(QDate(2000, month, 28), QTime(23, 58, 58));
    const QString shown = locale.toString(sample, QLocale::ShortFormat);
    widest = std::max(widest, metrics.horizontalAdvance(shown));
  }
  return widest;
}

}  // namespace

void fitFileDialog(QFileDialog& dialog) {
  dialog.ensurePolished();
  QSize size = dialog.sizeHint().expandedTo(QSize(kMinimumWidth, kMinimumHeight));
  if (const QScreen* screen = dialog.screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  dialog.resize(size);
  // The columns after the name start at their headings' width, the modification time's at the
  // widest time it may show (the folder is read later, in the background); the name takes the
  // rest.
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    const QFontMetrics metrics = header->fontMetrics();
    for (int section = 1; section < header->count(); ++section) {
      const QString heading =
          header->model() ? header->model()->headerData(section, Qt::Horizontal).toString()
                          : QString();
      int needed = metrics.horizontalAdvance(heading) + kHeadingRoom;
      if (section == kModifiedColumn) {
        needed = std::max(needed, widestModificationTime(tree->fontMetrics()) + kValueRoom);
      }
      header->resizeSection(section, std::max(header->sectionSize(section), needed));
    }
  }
  // Buttons with an icon draw their text against their edge, or past it, in a right-to-left
  // dialog; the dialog's buttons show their texts alone.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    for (QAbstractButton* button : buttons->buttons()) button->setIcon(QIcon());
  }
}

void closeFileNameCompleter(QFileDialog& dialog) {
  for (auto* field : dialog.findChildren<QLineEdit*>()) {
    QCompleter* completer = field->completer();
    if (completer && completer->popup() && completer->popup()->isVisible()) {
      completer->popup()->hide();
    }
  }
}

void closeFileNameCompleterWhenAFolderOpens(QFileDialog& dialog) {
  // The folder shown is the root of the dialog's file model; a path typed and Return sets it
  // without QFileDialog::directoryEntered, so the model's own signal is the one to follow.
  auto* files = dialog.findChild<QFileSystemModel*>();
  if (files == nullptr) return;
  QObject::connect(files, &QFileSystemModel::rootPathChanged, &dialog, [&dialog] {
    closeFileNameCompleter(dialog);
    // The field is cleared and the completer given the new folder after the change, within
    // the same key press: whatever that shows again goes once it is done.
    QTimer::singleShot(0, &dialog, [&dialog] { closeFileNameCompleter(dialog); });
  });
}

QString decodablePictureFilter() {
  return decodablePictureFilter(QImageReader::supportedImageFormats());
}

QString decodablePictureFilter(const QList<QByteArray>& readable) {
  static const char* const kOffered[] = {"jpg", "jpeg", "png", "webp", "bmp", "gif"};
  QStringList patterns;
  for (const char* suffix : kOffered) {
    if (readable.contains(QByteArray(suffix))) patterns << QStringLiteral("*.") + QLatin1String(suffix);
  }
  return patterns.join(QLatin1Char(' '));
}

}  // namespace dz::platform::qt
