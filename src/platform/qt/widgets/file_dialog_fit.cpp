#include "platform/qt/widgets/file_dialog_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QScreen>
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

}  // namespace

void fitFileDialog(QFileDialog& dialog) {
  dialog.ensurePolished();
  QSize size = dialog.sizeHint().expandedTo(QSize(kMinimumWidth, kMinimumHeight));
  if (const QScreen* screen = dialog.screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  dialog.resize(size);
  // The columns after the name start at their headings' width; the name takes the rest.
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    const QFontMetrics metrics = header->fontMetrics();
    for (int section = 1; section < header->count(); ++section) {
      const QString heading =
          header->model() ? header->model()->headerData(section, Qt::Horizontal).toString()
                          : QString();
      const int needed = metrics.horizontalAdvance(heading) + kHeadingRoom;
      header->resizeSection(section, std::max(header->sectionSize(section), needed));
    }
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
