// The picture picker of a desktop without a camera, as the rep meets it from the product editor
// ("التقاط صورة" and "اختيار من الملفات") and the cheque photo of the payment form: the desktop's
// open dialog main() gives the screens, on the rep's Pictures folder, listing pictures only, in
// Arabic right to left with every button's text whole; the picture chosen reaches the screen.
// Also the save dialog's buttons and those of its question before a file is replaced.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QTreeView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QQuickItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_dialogs.h"
#include "app/testing/shell_screen.h"
#include "platform/qt/widgets/file_dialog_fit.h"
#include "platform/save_file_dialog.h"
#include "state/app_state.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::app {
namespace {

QString qs(const char* utf8) { return QString::fromUtf8(utf8); }

// The tests' wait limit, for QTest's waits.
int waitLimitMs() { return static_cast<int>(dz::testing::waitLimit().count()); }

// The open file dialog, when one shows.
QFileDialog* shownFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

// Chooses `path` as a person does: goes to its folder, types its name and presses Return.
void chooseInDialog(QFileDialog* dialog, const QString& path) {
  dialog->setDirectory(QFileInfo(path).absolutePath());
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr);
  field->setText(QFileInfo(path).fileName());
  QTest::keyClick(field, Qt::Key_Return);
}

// The names the dialog lists in the folder it shows.
QStringList listedNames(QFileDialog* dialog) {
  QStringList names;
  auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (view == nullptr || view->model() == nullptr) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names << view->model()->index(row, 0, root).data().toString();
  }
  names.sort();
  return names;
}

// Every visible button of `widget` whose text does not fit it, described.
QStringList cutButtons(QWidget* widget) {
  QStringList cut;
  for (auto* button : widget->findChildren<QPushButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    const int needed = button->fontMetrics().horizontalAdvance(text);
    if (button->width() < button->sizeHint().width() || needed > button->width()) {
      cut << QStringLiteral("\"%1\" %2 of %3").arg(text).arg(button->width()).arg(needed);
    }
  }
  return cut;
}

// The visible texts of the dialog's labels, buttons and list headers.
QString shownTexts(QWidget* dialog) {
  QStringList texts;
  for (auto* label : dialog->findChildren<QLabel*>()) {
    if (label->isVisible()) texts << label->text();
  }
  for (auto* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->isVisible()) texts << button->text();
  }
  for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
    if (!view->isVisible() || view->model() == nullptr) continue;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
      texts << view->model()->headerData(column, Qt::Horizontal).toString();
    }
  }
  return texts.join('|');
}

// A fresh home with a Pictures folder that holds a picture and a note.
class PicturePicker : public ::testing::Test {
 protected:
  PicturePicker() {
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / ".config").string()));
    pictures = QString::fromStdString((home.path() / "Pictures").string());
    QDir().mkpath(pictures);
    QImage shelf(64, 48, QImage::Format_RGB32);
    shelf.fill(Qt::darkGreen);
    EXPECT_TRUE(shelf.save(pictures + "/shelf.png"));
    QFile note(pictures + "/notes.txt");
    EXPECT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a picture");
    note.close();

    fixture = ui::testing::ScreenFixture::make("seeded");
    giveDesktopDialogs(*fixture->context());
  }
  ~PicturePicker() override {
    window.reset();
    fixture.reset();
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
  }

  void open(const char* qml, QVariantMap properties) {
    window = std::make_unique<ui::testing::ScreenWindow>(
        testing::shellScreenOptions(*fixture, qml, std::move(properties)));
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
  }

  // The product editor of the first product, its photo sources open.
  void openPhotoSources() {
    open("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml",
         {{QStringLiteral("productId"),
           QString::fromStdString(fixture->app().syncedProducts->front().id)}});
    window->click(QStringLiteral("productPhotoTile"));
    ASSERT_TRUE(window->waitFor([&] {
      QQuickItem* cancel = window->find(QStringLiteral("productPhotoSource_cancel"), false);
      return cancel && cancel->isVisible() &&
             window->geometryOf(QStringLiteral("productPhotoSource_cancel")).bottom() <= 820;
    }));
  }

  // The rep's dialog, checked as the rep sees it; then the picture is chosen in it.
  void checkAndChooseThePicture() {
    ASSERT_TRUE(window->waitFor([] { return shownFileDialog() != nullptr; }));
    QFileDialog* dialog = shownFileDialog();
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(pictures).canonicalPath());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    // The folder is read in the background.
    EXPECT_TRUE(window->waitFor([&] { return !listedNames(dialog).isEmpty(); }));
    window->pump();
    EXPECT_EQ(listedNames(dialog), QStringList{QStringLiteral("shelf.png")});
    const QString shown = shownTexts(dialog);
    for (const char* english : {"Open", "Cancel", "Look in", "File name", "Files of type", "Name",
                                "Date Modified", "Size", "Type"}) {
      EXPECT_FALSE(shown.contains(QString::fromLatin1(english))) << english << " in " << shown.toStdString();
    }
    EXPECT_TRUE(shown.contains(qs("ألغِ"))) << shown.toStdString();  // "Cancel"
    EXPECT_EQ(cutButtons(dialog), QStringList());

    // The rep types the picture's name and presses Return, as in any open dialog.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("shelf.png"));
    QTest::keyClick(field, Qt::Key_Return);
    window->pump();
    EXPECT_EQ(shownFileDialog(), nullptr);
  }

  QByteArray savedHome, savedConfig;
  dz::testing::TempDir home;
  QString pictures;
  std::unique_ptr<ui::testing::ScreenFixture> fixture;
  std::unique_ptr<ui::testing::ScreenWindow> window;
};

TEST_F(PicturePicker, FromFilesInTheProductEditor) {
  ASSERT_NO_FATAL_FAILURE(openPhotoSources());
  window->click(QStringLiteral("productPhotoSource_files"));
  ASSERT_NO_FATAL_FAILURE(checkAndChooseThePicture());
  auto* editor =
      qobject_cast<ui::ProductEditorModel*>(window->root()->property("model").value<QObject*>());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(window->waitFor([&] { return editor->tileImage().size() == QSize(64, 48); }));
}

TEST_F(PicturePicker, TakingAPhotoWithoutACameraInTheProductEditor) {
  ASSERT_NO_FATAL_FAILURE(openPhotoSources());
  window->click(QStringLiteral("productPhotoSource_camera"));
  ASSERT_NO_FATAL_FAILURE(checkAndChooseThePicture());
  auto* editor =
      qobject_cast<ui::ProductEditorModel*>(window->root()->property("model").value<QObject*>());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(window->waitFor([&] { return editor->tileImage().size() == QSize(64, 48); }));
}

TEST_F(PicturePicker, TheChequePhotoOfThePaymentForm) {
  fixture->app().selectCustomer("cus-0003");
  ASSERT_NO_FATAL_FAILURE(open("qrc:/qt/qml/Dz/Customers/PaymentModal.qml",
                               {{QStringLiteral("isPresented"), true},
                                {QStringLiteral("shopName"), QStringLiteral("x")},
                                {QStringLiteral("balance"), 10}}));
  ASSERT_TRUE(window->click(QStringLiteral("paymentMethod2")));
  window->click(QStringLiteral("chequeCapture"));
  ASSERT_NO_FATAL_FAILURE(checkAndChooseThePicture());
  EXPECT_TRUE(window->waitFor([&] { return window->find(QStringLiteral("chequeCard"))->isVisible(); }));
}

// The save dialog and its question before replacing a file, in the same home.
TEST_F(PicturePicker, TheSaveDialogAndItsQuestionShowEveryButtonWhole) {
  QFile kept(pictures + "/old.pdf");
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("old");
  kept.close();
  const auto& saving = fixture->context()->saveFileDialog();
  ASSERT_NE(saving, nullptr);
  std::optional<std::string> answer;
  bool answered = false;
  saving->askSavePath({"حفظ نسخة", pictures.toStdString(), "copy.pdf", "PDF (*.pdf)", "pdf"},
                     [&](std::optional<std::string> path) {
                       answer = std::move(path);
                       answered = true;
                     });
  QFileDialog* dialog = shownFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(cutButtons(dialog), QStringList());

  // The question comes while the dialog waits for its Return: its buttons are read then.
  QStringList questionCut{QStringLiteral("no question")};
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      questionCut = cutButtons(box);
      box->button(QMessageBox::No)->click();
    }
  });
  poll.start(50);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr);
  field->setText(QStringLiteral("old.pdf"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(questionCut, QStringList());
  dialog->reject();
  QCoreApplication::processEvents();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(answer.has_value());
}

// Every column heading of the dialog's file list whose text does not fit its section, or whose
// section lies partly outside the list's view (read only after scrolling sideways), described.
QStringList cutHeadings(QFileDialog* dialog) {
  QStringList cut;
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (tree == nullptr || tree->model() == nullptr) return {QStringLiteral("no file list")};
  QHeaderView* header = tree->header();
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const QString text = tree->model()->headerData(section, Qt::Horizontal).toString();
    const int needed = header->fontMetrics().horizontalAdvance(text) + 16;
    if (header->sectionSize(section) < needed) {
      cut << QStringLiteral("\"%1\" %2 of %3").arg(text).arg(header->sectionSize(section)).arg(needed);
    }
    const int start = header->sectionViewportPosition(section);
    if (start < 0 || start + header->sectionSize(section) > header->viewport()->width()) {
      cut << QStringLiteral("\"%1\" at %2 to %3 outside the list's %4")
                 .arg(text)
                 .arg(start)
                 .arg(start + header->sectionSize(section))
                 .arg(header->viewport()->width());
    }
  }
  return cut;
}

// Every visible button whose text has less than a margin on either side.
QStringList crampedButtons(QWidget* dialog) {
  QStringList cramped;
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    const int needed = button->fontMetrics().horizontalAdvance(text) + 2 * 8;
    if (button->width() < needed) {
      cramped << QStringLiteral("\"%1\" %2 of %3").arg(text).arg(button->width()).arg(needed);
    }
  }
  return cramped;
}

// A completer's list, or any other popup, still shown.
QStringList shownPopups() {
  QStringList shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowType() == Qt::Popup) {
      shown << QString::fromLatin1(widget->metaObject()->className());
    }
  }
  return shown;
}

// What the picture dialog offers and how it ends: only the files this install decodes, a file it
// cannot read told as such whichever source asked, no completer left behind, and both file
// dialogs whole and back in the folder used last.
class PictureFormats : public PicturePicker {
 protected:
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(pictures + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

TEST_F(PictureFormats, TheDialogListsOnlyFilesThisInstallDecodes) {
  ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("leaf.webp"), "RIFF....WEBPVP8 "));
  ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("scan.tiff"), "II*."));
  ASSERT_NO_FATAL_FAILURE(openPhotoSources());
  window->click(QStringLiteral("productPhotoSource_files"));
  ASSERT_TRUE(window->waitFor([] { return shownFileDialog() != nullptr; }));
  QFileDialog* dialog = shownFileDialog();
  ASSERT_TRUE(window->waitFor([&] { return !listedNames(dialog).isEmpty(); }));
  window->pump();
  QStringList expected{QStringLiteral("shelf.png")};
  if (QImageReader::supportedImageFormats().contains("webp")) expected << QStringLiteral("leaf.webp");
  expected.sort();
  EXPECT_EQ(listedNames(dialog), expected);
  dialog->reject();
}

// Whatever this machine's plugins read: a format no plugin reads is never offered.
TEST(PictureFormatFilter, OffersOnlyWhatAnImagePluginReads) {
  const struct {
    QList<QByteArray> readable;
    const char* filter;
  } cases[] = {
      {{"bmp", "gif", "jpeg", "jpg", "png"}, "*.jpg *.jpeg *.png *.bmp *.gif"},
      {{"bmp", "gif", "jpeg", "jpg", "png", "tiff", "webp"}, "*.jpg *.jpeg *.png *.webp *.bmp *.gif"},
      {{"png", "tiff"}, "*.png"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::qt::decodablePictureFilter(c.readable).toStdString(), c.filter);
  }
}

TEST_F(PictureFormats, AFileThatCannotBeReadIsToldWhicheverSourceAsked) {
  ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("broken.png"), "not a picture"));
  auto* editor = static_cast<ui::ProductEditorModel*>(nullptr);
  for (const char* source : {"productPhotoSource_files", "productPhotoSource_camera"}) {
    fixture->app().toasts.set({});
    ASSERT_NO_FATAL_FAILURE(openPhotoSources());
    editor =
        qobject_cast<ui::ProductEditorModel*>(window->root()->property("model").value<QObject*>());
    ASSERT_NE(editor, nullptr);
    window->click(QString::fromLatin1(source));
    ASSERT_TRUE(window->waitFor([] { return shownFileDialog() != nullptr; })) << source;
    QFileDialog* dialog = shownFileDialog();
    ASSERT_TRUE(window->waitFor([&] { return !listedNames(dialog).isEmpty(); }));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("broken.png"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(window->waitFor([&] { return !fixture->harness().toastTexts().empty(); })) << source;
    EXPECT_EQ(fixture->harness().toastTexts(),
              std::vector<std::string>{"تعذّر قراءة الملف المختار"})
        << source;
    EXPECT_EQ(editor->tileContent(), QStringLiteral("placeholder")) << source;
  }
}

TEST_F(PictureFormats, NoCompleterStaysAfterATypedNameAndReturn) {
  ASSERT_NO_FATAL_FAILURE(write(QStringLiteral("shelf-2.png"), QByteArray()));
  ASSERT_NO_FATAL_FAILURE(openPhotoSources());
  window->click(QStringLiteral("productPhotoSource_files"));
  ASSERT_TRUE(window->waitFor([] { return shownFileDialog() != nullptr; }));
  QFileDialog* dialog = shownFileDialog();
  ASSERT_TRUE(window->waitFor([&] { return !listedNames(dialog).isEmpty(); }));
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // The rep types the name key by key, so the completer offers the names that begin so.
  QTest::keyClicks(field, QStringLiteral("shelf"));
  window->pump();
  QTest::keyClicks(field, QStringLiteral(".png"));
  window->pump();
  QTest::keyClick(field, Qt::Key_Return);
  window->pump();
  QElapsedTimer waited;
  waited.start();
  while (shownFileDialog() != nullptr && waited.elapsed() < 2000) window->pump();
  if (shownFileDialog() != nullptr) {  // the first Return went to the completer's list
    QTest::keyClick(field, Qt::Key_Return);
    window->pump();
  }
  EXPECT_EQ(shownFileDialog(), nullptr);
  EXPECT_EQ(shownPopups(), QStringList());
}

TEST_F(PictureFormats, BothFileDialogsOpenWholeAndInTheFolderUsedLast) {
  // The picture dialog: whole, and after a picture from another folder it opens there.
  const QString shelves = pictures + "/shelves";
  ASSERT_TRUE(QDir().mkpath(shelves));
  QImage other(32, 32, QImage::Format_RGB32);
  other.fill(Qt::darkBlue);
  ASSERT_TRUE(other.save(shelves + "/top.png"));
  auto& picking = fixture->context()->imageFileDialog();
  ASSERT_NE(picking, nullptr);
  std::optional<std::string> picked;
  picking->askImagePath([&](std::optional<std::string> path) { picked = std::move(path); });
  QFileDialog* dialog = shownFileDialog();
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(crampedButtons(dialog), QStringList());
  EXPECT_EQ(cutHeadings(dialog), QStringList());
  chooseInDialog(dialog, shelves + "/top.png");
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked.has_value(); }, waitLimitMs()));
  EXPECT_EQ(*picked, QDir::cleanPath(shelves + "/top.png").toStdString());
  picking->askImagePath([](std::optional<std::string>) {});
  dialog = shownFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(shelves).canonicalPath());
  dialog->reject();
  QCoreApplication::processEvents();

  // The save dialog: whole, and after a copy saved elsewhere it opens there, not on the folder
  // the request suggests.
  const QString copies = QString::fromStdString((home.path() / "copies").string());
  ASSERT_TRUE(QDir().mkpath(copies));
  const auto& saving = fixture->context()->saveFileDialog();
  ASSERT_NE(saving, nullptr);
  std::optional<std::string> saved;
  const platform::SaveFileRequest request{"حفظ نسخة", pictures.toStdString(), "copy.pdf",
                                          "PDF (*.pdf)", "pdf"};
  saving->askSavePath(request, [&](std::optional<std::string> path) { saved = std::move(path); });
  dialog = shownFileDialog();
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(crampedButtons(dialog), QStringList());
  EXPECT_EQ(cutHeadings(dialog), QStringList());
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(pictures).canonicalPath());
  chooseInDialog(dialog, copies + "/copy.pdf");
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, waitLimitMs()));
  saving->askSavePath(request, [](std::optional<std::string>) {});
  dialog = shownFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(copies).canonicalPath());
  dialog->reject();
  QCoreApplication::processEvents();
}

// The two file dialogs the screens are given, opened as a screen opens them: the picture dialog
// and the save dialog (on the Pictures folder), each named for the trace.
struct DialogKind {
  const char* name;
  bool save;
};
constexpr DialogKind kDialogKinds[] = {{"picture", false}, {"save", true}};

QFileDialog* openFileDialog(ui::AppContext& context, const DialogKind& kind,
                            const QString& folder) {
  if (kind.save) {
    context.saveFileDialog()->askSavePath(
        {"حفظ نسخة", folder.toStdString(), "copy.pdf", "PDF (*.pdf)", "pdf"},
        [](std::optional<std::string>) {});
  } else {
    context.imageFileDialog()->askImagePath([](std::optional<std::string>) {});
  }
  return shownFileDialog();
}

// Lets the dialog and its folder model run for a while, whatever happens.
void settle(int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < milliseconds) QTest::qWait(10);
}

// A folder's name and Return in the picture dialog's name field: the dialog opens the folder and
// the completer's list of names, shown while the name was typed, goes with it. (The save dialog
// is given the same clean-up; there a typed name is the copy's name, its suffix added.)
TEST_F(PictureFormats, DialogCompleterGone) {
  const QString shelves = pictures + "/shelves";
  ASSERT_TRUE(QDir().mkpath(shelves));
  QImage top(32, 32, QImage::Format_RGB32);
  top.fill(Qt::darkBlue);
  ASSERT_TRUE(top.save(shelves + "/top.png"));
  QFileDialog* dialog = openFileDialog(*fixture->context(), kDialogKinds[0], pictures);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listedNames(dialog).isEmpty(); }, waitLimitMs()));
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // Key by key, as a person types: the completer follows each key.
  for (const QChar key : QStringLiteral("shelves")) {
    QTest::keyClicks(field, QString(key));
    QTest::qWait(15);
  }
  // The completer lists the names that begin so under the field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownPopups().isEmpty(); }, waitLimitMs()))
      << "no completer list was shown for " << field->text().toStdString();
  const auto opened = [&] {
    return QDir(dialog->directory()).canonicalPath() == QDir(shelves).canonicalPath();
  };
  QTest::keyClick(field, Qt::Key_Return);
  if (!QTest::qWaitFor(opened, 2000)) {  // the first Return went to the list's current name
    QTest::keyClick(field, Qt::Key_Return);
  }
  ASSERT_TRUE(QTest::qWaitFor(opened, waitLimitMs()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames(dialog) == QStringList{"top.png"}; },
                              waitLimitMs()));
  settle(300);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(shownPopups().isEmpty()) << "still shown: " << shownPopups().join(", ").toStdString();
  dialog->reject();
  QCoreApplication::processEvents();
}

// Where a button's text is drawn: the pixels that change when its text is drawn in another
// colour (its frame and icon stay as they are), as a rectangle in the button.
QRect drawnText(QPushButton* button) {
  const QPalette kept = button->palette();
  const QImage shown = button->grab().toImage();
  QPalette recoloured = kept;
  recoloured.setColor(QPalette::ButtonText, QColor(255, 0, 255));
  button->setPalette(recoloured);
  const QImage other = button->grab().toImage();
  button->setPalette(kept);
  QRect ink;
  for (int y = 0; y < shown.height() && y < other.height(); ++y) {
    for (int x = 0; x < shown.width() && x < other.width(); ++x) {
      if (shown.pixel(x, y) != other.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    }
  }
  const qreal scale = shown.devicePixelRatio();
  return QRectF(ink.x() / scale, ink.y() / scale, ink.width() / scale, ink.height() / scale)
      .toAlignedRect();
}

// Every visible button whose text is not drawn wholly inside its frame, with a margin of
// `margin` pixels on the left and right, described.
QStringList textsAgainstTheirBorders(QWidget* dialog, int margin) {
  QStringList touching;
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    const QRect ink = drawnText(button);
    const QRect inside = button->rect().adjusted(margin, 2, -margin, -2);
    if (ink.isEmpty() || !inside.contains(ink)) {
      touching << QStringLiteral("\"%1\" drawn at %2..%3 of 0..%4")
                      .arg(button->text())
                      .arg(ink.left())
                      .arg(ink.right())
                      .arg(button->width() - 1);
    }
  }
  return touching;
}

// Every column of the dialog's file list narrower than one of the values it shows, described.
QStringList cutValues(QFileDialog* dialog) {
  QStringList cut;
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (tree == nullptr || tree->model() == nullptr) return {QStringLiteral("no file list")};
  QHeaderView* header = tree->header();
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const int needed = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(section);
    if (header->sectionSize(section) < needed) {
      cut << QStringLiteral("column %1: %2 of %3")
                 .arg(tree->model()->headerData(section, Qt::Horizontal).toString())
                 .arg(header->sectionSize(section))
                 .arg(needed);
    }
  }
  return cut;
}

// At 880x540, the smallest size the dialogs open at: every button's text stands inside its
// frame with a margin on either side, and every column of the file list shows its heading and
// each of its values whole.
TEST_F(PictureFormats, DialogButtonsWhole) {
  QFile copy(pictures + "/copy of a receipt.pdf");
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write("%PDF");
  copy.close();
  for (const auto& kind : kDialogKinds) {
    SCOPED_TRACE(kind.name);
    QFileDialog* dialog = openFileDialog(*fixture->context(), kind, pictures);
    ASSERT_NE(dialog, nullptr);
    dialog->resize(880, 540);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listedNames(dialog).isEmpty(); }, waitLimitMs()));
    settle(200);
    EXPECT_EQ(dialog->size(), QSize(880, 540));
    const QStringList touching = textsAgainstTheirBorders(dialog, 4);
    EXPECT_TRUE(touching.isEmpty()) << touching.join("; ").toStdString();
    EXPECT_EQ(cutHeadings(dialog), QStringList());
    const QStringList cut = cutValues(dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
    dialog->reject();
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace dz::app
