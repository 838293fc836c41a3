#pragma once
// The desktop's file dialogs as the rep meets them: opened at a size where every button's text
// and every column heading of the file list shows whole (Qt's own default cuts the Arabic ones),
// and cleared of the file-name completer's popup when a folder opens and once they end, so that
// no list of names stays over the app. Main thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;

namespace dz::platform::qt {

// Sizes `dialog` for its texts (within the screen it opens on) and sets its list's columns to
// their headings' width. Call after the dialog's texts and mode are set, before it opens.
void fitFileDialog(QFileDialog& dialog);

// Hides the completer popup of the dialog's file-name field, if one shows.
void closeFileNameCompleter(QFileDialog& dialog);

// From now on, hides that popup each time the dialog opens a folder (a folder's path typed and
// Return, a folder opened from the list): the list named what the field held before, and Qt
// leaves it open below the field, past the dialog's edge, until the next click.
void closeFileNameCompleterWhenAFolderOpens(QFileDialog& dialog);

// The picture files this install can decode, as a name filter ("*.jpg *.png ..."): of the
// suffixes the app offers, those whose format a Qt image plugin here reads.
QString decodablePictureFilter();
// The same for the formats `readable` names (as QImageReader::supportedImageFormats() does).
QString decodablePictureFilter(const QList<QByteArray>& readable);

}  // namespace dz::platform::qt
