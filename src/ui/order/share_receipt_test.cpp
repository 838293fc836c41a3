// The receipt share button's view-model over a real app state: the export folder (fresh,
// upper-case UUID, the file readable by the owner alone), its removal when the popup closes, a
// tap while an export runs, the failure toast, and the PDFs it writes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/url_opener.h"
#include "printing/testing/receipt_test_support.h"
#include "testing/program_output.h"
#include "ui/order/receipt_texts.h"
#include "ui/order/share_receipt_model.h"
#include "ui/order/testing/order_state_fixture.h"
#include "ui/order/order_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"
#include "platform/save_file_dialog.h"

namespace dz::ui {
namespace {

using testing::q;

class FixedReceipt : public QObject, public ReceiptSource {
 public:
  std::optional<printing::ReceiptData> receiptToShare() const override { return receipt; }
  std::optional<printing::ReceiptData> receipt;
};

using printing::sampleReceipt;

// Runs the queued export the tap scheduled (the model has no window to wait for here).
void settle() { QCoreApplication::processEvents(); }

bool qpdfChecks(const QString& path) {
  const auto check = dz::testing::runProgram({"qpdf", "--check", path.toStdString()});
  return check && check->exitCode == 0;
}

QString pdfinfoPageSize(const QString& path) {
  const auto info = dz::testing::runProgram({"pdfinfo", path.toStdString()});
  if (!info) return {};
  const auto match = QRegularExpression("Page size:\\s+([0-9.]+ x [0-9.]+)")
                         .match(QString::fromStdString(info->out));
  return match.hasMatch() ? match.captured(1) : QString();
}

class ShareReceipt : public testing::OrderStateFixture {
 protected:
  ShareReceipt() {
    source.receipt = sampleReceipt();
    share.setContext(&context);
    share.setSource(&source);
  }
  bool toasted(const char* text) {
    for (const auto& toast : app().toasts.get())
      if (toast.msg == text) return true;
    return false;
  }
  FixedReceipt source;
  ShareReceiptModel share;
};

TEST_F(ShareReceipt, EachExportWritesAFreshPrivateFolderRemovedWhenThePopupCloses) {
  struct Case {
    int format;
    const char* nameEnding;
    const char* pageSize;  // pdfinfo, points; empty where the height follows the content
  };
  const Case cases[] = {{ReceiptFormat::Thermal80, "ORD-17.pdf", ""},
                        {ReceiptFormat::A4, "ORD-17-A4.pdf", "595 x 842"}};
  const QRegularExpression upperUuid(
      "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameEnding);
    share.setFormat(c.format);
    QStringList folders;
    for (int round = 0; round < 2; ++round) {
      share.startExport();
      EXPECT_TRUE(share.exporting());
      EXPECT_EQ(share.labelOpacity(), 0.5);
      EXPECT_EQ(share.accessibilityHint(), q(receipt_texts::kExporting));
      settle();
      ASSERT_TRUE(share.sheetOpen());
      const QFileInfo folder(share.folder());
      EXPECT_EQ(QDir::cleanPath(folder.absolutePath()), QDir::cleanPath(QDir::tempPath()));
      EXPECT_TRUE(upperUuid.match(folder.fileName()).hasMatch()) << folder.fileName().toStdString();
      EXPECT_TRUE(share.fileName().endsWith(QString::fromUtf8(c.nameEnding)));
      const QString path = share.fileUrl().toLocalFile();
      EXPECT_EQ(QFileInfo(path).permissions() & 0x7777,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                    QFileDevice::WriteUser);
      EXPECT_TRUE(qpdfChecks(path));
      if (*c.pageSize) EXPECT_EQ(pdfinfoPageSize(path), q(c.pageSize));
      else EXPECT_TRUE(pdfinfoPageSize(path).startsWith("226.77"));
      folders << folder.absoluteFilePath();

      share.closeSheet();
      EXPECT_FALSE(share.sheetOpen());
      EXPECT_FALSE(share.exporting());
      EXPECT_EQ(share.accessibilityHint(), QString());
      EXPECT_FALSE(QFileInfo::exists(folders.back()));
    }
    EXPECT_NE(folders[0], folders[1]);
  }
  EXPECT_FALSE(toasted(receipt_texts::kExportFailed));
}

TEST_F(ShareReceipt, ATapWhileAnExportRunsOrItsPopupIsOpenDoesNothing) {
  share.startExport();
  share.startExport();  // before the build
  settle();
  ASSERT_TRUE(share.sheetOpen());
  const QString first = share.folder();
  share.startExport();  // while the popup is open
  settle();
  EXPECT_EQ(share.folder(), first);
  EXPECT_EQ(QDir(QDir::tempPath()).entryList({first.section('/', -1)}, QDir::Dirs).size(), 1);
  share.closeSheet();
  EXPECT_FALSE(QFileInfo::exists(first));
}

TEST_F(ShareReceipt, AFailedExportToastsAndFreesTheButton) {
  QTemporaryDir scratch;
  const QString notADirectory = scratch.filePath("file");
  {
    QFile file(notADirectory);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  struct Case {
    const char* what;
    bool withReceipt;
    QString tempDir;
  };
  const Case cases[] = {{"no receipt", false, {}}, {"folder cannot be made", true, notADirectory}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app().toasts.set({});
    if (c.withReceipt) source.receipt = sampleReceipt();
    else source.receipt.reset();
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    if (!c.tempDir.isEmpty()) qputenv("TMPDIR", c.tempDir.toLocal8Bit());
    share.startExport();
    settle();
    if (!c.tempDir.isEmpty()) {
      if (hadTemp) qputenv("TMPDIR", savedTemp);
      else qunsetenv("TMPDIR");
    }
    EXPECT_FALSE(share.sheetOpen());
    EXPECT_FALSE(share.exporting());
    EXPECT_TRUE(toasted(receipt_texts::kExportFailed));
  }
}

TEST_F(ShareReceipt, ThePopupOpensTheFileAndSavesACopy) {
  auto opener = std::make_shared<platform::FakeUrlOpener>();
  context.setUrlOpener(opener);
  share.startExport();
  settle();
  ASSERT_TRUE(share.sheetOpen());
  share.openFile();
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(opener->opened[0])).toLocalFile(),
            share.fileUrl().toLocalFile());
  QTemporaryDir target;
  const QString copy = target.filePath("copy.pdf");
  EXPECT_TRUE(share.saveCopy(QUrl::fromLocalFile(copy)));
  EXPECT_TRUE(qpdfChecks(copy));
  share.closeSheet();
  EXPECT_TRUE(QFileInfo::exists(copy));
}

}  // namespace
}  // namespace dz::ui

namespace dz::ui {
namespace {

// A save dialog that keeps each request until the test answers it, as the rep would, later.
class HeldSaveDialog final : public platform::SaveFileDialog {
 public:
  void askSavePath(platform::SaveFileRequest, Completion done) override { pending = std::move(done); }
  Completion pending;
};

// The share button as a card places it, over the seeded fixture, with an opener and a save
// dialog the test controls.
class ShareButtonScreen : public ::testing::Test {
 protected:
  ShareButtonScreen() : fixture(testing::ScreenFixture::make("seeded")) {
    fixture->context()->setUrlOpener(opener);
    fixture->context()->setSaveFileDialog(dialog);
    source.receipt = sampleReceipt();
  }
  std::unique_ptr<testing::ScreenWindow> open() {
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/ShareReceiptButton.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())},
                                 {"source", QVariant::fromValue<QObject*>(&source)}};
    options.size = {1180, 820};
    options.prepareEngine = [](QQmlEngine& engine) { prepareOrderEngine(engine); };
    options.pump = [this] { fixture->pump(); };
    auto window = std::make_unique<testing::ScreenWindow>(std::move(options));
    EXPECT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    window->root()->setSize({220, 48});
    window->root()->setPosition({480, 200});
    window->pump();
    return window;
  }
  // Taps the button and waits for the popup's actions.
  bool exportAndWait(testing::ScreenWindow& window) {
    window.click(window.root());
    return window.waitFor([&] {
      QQuickItem* action = window.find(QStringLiteral("shareOpen"), false);
      return action && action->isVisible();
    });
  }
  ShareReceiptModel* modelOf(testing::ScreenWindow& window) {
    return window.root()->property("model").value<ShareReceiptModel*>();
  }
  int toastCount(const char* text) {
    int count = 0;
    for (const auto& toast : fixture->app().toasts.get()) count += toast.msg == text ? 1 : 0;
    return count;
  }

  std::unique_ptr<testing::ScreenFixture> fixture;
  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  std::shared_ptr<HeldSaveDialog> dialog = std::make_shared<HeldSaveDialog>();
  FixedReceipt source;
};

// "فتح الملف" where no viewer takes the file: the failure is said, the popup closes, its folder
// goes and the button takes the next tap.
TEST_F(ShareButtonScreen, OpenFileFailsSaysSoAndFreesTheButton) {
  opener->succeeds = false;
  auto window = open();
  ASSERT_TRUE(exportAndWait(*window));
  ShareReceiptModel* share = modelOf(*window);
  ASSERT_NE(share, nullptr);
  const QString folder = share->folder();
  ASSERT_TRUE(QFileInfo::exists(folder));
  window->click(QStringLiteral("shareOpen"));
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_TRUE(window->waitFor([&] { return toastCount(receipt_texts::kExportFailed) == 1; }));
  EXPECT_FALSE(share->sheetOpen());
  EXPECT_FALSE(share->exporting());
  EXPECT_TRUE(window->root()->isEnabled());
  EXPECT_FALSE(QFileInfo::exists(folder));

  // Once the popup has gone, the next tap exports again; a viewer that takes it leaves the
  // popup to the rep.
  ASSERT_TRUE(window->waitFor([&] {
    QQuickItem* action = window->find(QStringLiteral("shareOpen"), false);
    return action == nullptr || !action->isVisible();
  }));
  opener->succeeds = true;
  ASSERT_TRUE(exportAndWait(*window));
  window->click(QStringLiteral("shareOpen"));
  EXPECT_EQ(opener->opened.size(), 2u);
  EXPECT_TRUE(share->sheetOpen());
  EXPECT_EQ(toastCount(receipt_texts::kExportFailed), 1);
}

// The screen closes while the save dialog is open (the popup and its model are gone): the path
// the rep then chooses still gets the PDF; one that cannot be written is still reported.
TEST_F(ShareButtonScreen, OpenFileFailsNotSilentlyWhenThePopupIsGoneBeforeTheSaveDialogAnswers) {
  QTemporaryDir target;
  struct Case {
    QString path;
    bool written;
  };
  for (const Case& c : {Case{target.filePath(QStringLiteral("copy.pdf")), true},
                        Case{target.filePath(QStringLiteral("missing/dir/copy.pdf")), false}}) {
    const int failuresBefore = toastCount(receipt_texts::kExportFailed);
    auto window = open();
    ASSERT_TRUE(exportAndWait(*window));
    window->click(QStringLiteral("shareSaveCopy"));
    ASSERT_TRUE(dialog->pending) << c.path.toStdString();
    const QString folder = modelOf(*window)->folder();
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
    auto answer = std::move(dialog->pending);
    answer(c.path.toStdString());
    fixture->pump();
    EXPECT_EQ(QFileInfo::exists(c.path), c.written) << c.path.toStdString();
    if (c.written) {
      EXPECT_TRUE(qpdfChecks(c.path));
    }
    EXPECT_EQ(toastCount(receipt_texts::kExportFailed), failuresBefore + (c.written ? 0 : 1))
        << c.path.toStdString();
  }
}

// An opener whose answer comes when the test gives it, as the desktop's launcher answers a
// moment after the tap; its quick answer is the launcher having started.
class LaterUrlOpener final : public platform::UrlOpener {
 public:
  bool open(const std::string&) override { return true; }
  void openChecked(const std::string& url, std::function<void(bool)> done) override {
    asked.push_back(url);
    pending = std::move(done);
  }
  std::vector<std::string> asked;
  std::function<void(bool)> pending;
};

class OpenFileWithoutViewer : public ShareButtonScreen {
 protected:
  OpenFileWithoutViewer() { fixture->context()->setUrlOpener(later); }
  bool popupGone(testing::ScreenWindow& window) {
    return window.waitFor([&] {
      QQuickItem* action = window.find(QStringLiteral("shareOpen"), false);
      return action == nullptr || !action->isVisible();
    });
  }
  std::shared_ptr<LaterUrlOpener> later = std::make_shared<LaterUrlOpener>();
};

// "فتح الملف" when the desktop's launcher runs but finds no viewer: its answer, coming after
// the tap, says the failure and closes the popup. An answer that comes once its popup has gone
// leaves the next popup alone.
TEST_F(OpenFileWithoutViewer, TheLaunchersLateNoSaysTheFailureForItsOwnPopupOnly) {
  auto window = open();
  ASSERT_TRUE(exportAndWait(*window));
  ShareReceiptModel* share = modelOf(*window);
  ASSERT_NE(share, nullptr);
  window->click(QStringLiteral("shareOpen"));
  ASSERT_EQ(later->asked.size(), 1u);
  EXPECT_EQ(later->asked[0], share->fileUrl().toString(QUrl::FullyEncoded).toStdString());
  EXPECT_TRUE(share->sheetOpen()) << "nothing is said before the desktop answers";
  std::exchange(later->pending, {})(false);
  EXPECT_TRUE(window->waitFor([&] { return toastCount(receipt_texts::kExportFailed) == 1; }));
  EXPECT_FALSE(share->sheetOpen());
  ASSERT_TRUE(popupGone(*window));

  ASSERT_TRUE(exportAndWait(*window));
  window->click(QStringLiteral("shareOpen"));
  auto stale = std::exchange(later->pending, {});
  ASSERT_TRUE(stale);
  share->closeSheet();
  ASSERT_TRUE(popupGone(*window));
  ASSERT_TRUE(exportAndWait(*window));
  stale(false);
  window->pump();
  EXPECT_TRUE(share->sheetOpen());
  EXPECT_EQ(toastCount(receipt_texts::kExportFailed), 1);
}

}  // namespace
}  // namespace dz::ui
