#pragma once
// DialogImageFilePicker: the app's ImageFilePicker over a QML file dialog. A request emits
// openRequested(); the page's FileDialog opens and reports back through chosen(url) or
// cancelled(). The chosen file is read here, at most kMaxImageFileBytes, so that picking a huge
// file by mistake cannot exhaust memory (it is reported as unreadable). A request made while one
// is open replaces it; the replaced one ends as cancelled. GUI thread only.
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "platform/image_file_picker.h"

namespace dz::ui {

inline constexpr qint64 kMaxImageFileBytes = 32 * 1024 * 1024;

// Reads the local file at `url` as a picked image file: unreadable when it is not a local file,
// cannot be opened or read, is empty, or is larger than `maxBytes`.
platform::PickedImageFile readPickedImageFile(const QUrl& url, qint64 maxBytes = kMaxImageFileBytes);

class DialogImageFilePicker : public QObject, public platform::ImageFilePicker {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the receipt logo model")

 public:
  explicit DialogImageFilePicker(QObject* parent = nullptr) : QObject(parent) {}

  void pickImageFile(Completion done) override;

  // The dialog's answers.
  Q_INVOKABLE void chosen(const QUrl& url);
  Q_INVOKABLE void cancelled();

 signals:
  void openRequested();

 private:
  void finish(platform::PickedImageFile result);
  Completion pending_;
};

}  // namespace dz::ui
