// The app as a newcomer meets it, through its window. AppAsRoot starts the real app binary as the
// root user (a container, a virtual machine, CI) with nothing set up for it but a keyring, and
// enrols a rep through its window until the sign-in page's window opens. EnrolOffline enrols
// in the app's own window (the composition main() makes, the real Qt WebEngine sign-in window)
// while the platform cannot be reached, and while it takes the connection and never answers.
// SaveReceiptCopy and QtDialogsArabic save an exported receipt through the receipt share button
// and the desktop's save dialog main() gives the screens, in the language main() loads for Qt.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "app/app_composition.h"
#include "platform/memory_keychain.h"
#include "platform/preferences.h"
#include "platform/qt/weblogin/qt_web_login_session.h"
#include "platform/qt/widgets/qt_save_file_dialog.h"
#include "printing/receipt_data.h"
#include "printing/testing/receipt_test_support.h"
#include "state/app_state.h"
#include "services/auth/auth_service.h"
#include "testing/keyring_session.h"
#include "testing/temp_dir.h"
#include "ui/kit/kit_resources.h"
#include "ui/kit/qt_translations.h"
#include "ui/order/receipt_texts.h"
#include "ui/order/share_receipt_model.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_window.h"

namespace dz::app {
namespace {

using namespace std::chrono_literals;
using ui::testing::q;

const char* const kNetworkError = "تعذّر الاتصال بالخادم، تحقق من الإنترنت";
const char* const kSignInTitle = "تسجيل مندوب جديد";

TEST(AppAsRoot, TheAppBinaryOpensTheSignInWindowAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "runs only as root, where the web engine's sandbox cannot";
  dz::testing::KeyringSession keyring;
  if (const std::string problem = keyring.start(); !problem.empty()) GTEST_SKIP() << problem;
  dz::testing::TempDir home;

  // The app's environment as a fresh machine has it: no web engine settings, no display.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
  environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  const QString dir = QString::fromStdString(home.path().string());
  environment.insert(QStringLiteral("HOME"), dir);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + "/.config");
  environment.insert(QStringLiteral("XDG_DATA_HOME"), dir + "/.local/share");
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir + "/.cache");
  environment.insert(QStringLiteral("DZ_SIMULATED_PRINTER"), QStringLiteral("1"));
  environment.insert(QStringLiteral("DZ_SIMULATED_PRINTER_DIR"), dir + "/printed");
  // The person at the window: enrols, reports the sign-in window, ends the app.
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DZ_SIGN_IN_DRIVER));

  QProcess app;
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(QStringLiteral(DZ_APP_BINARY), {});
  ASSERT_TRUE(app.waitForStarted(30000));
  const bool ended = app.waitForFinished(240000);
  if (!ended) {
    app.kill();
    app.waitForFinished(10000);
  }
  const QString output = QString::fromUtf8(app.readAll());
  ASSERT_TRUE(ended) << output.toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("driver: sign-in window: ") + q(kSignInTitle)))
      << output.toStdString();
  // This build's platform is a placeholder no one answers at: the sign-in ends with the
  // network error, and the form is back.
  EXPECT_TRUE(output.contains(QStringLiteral("driver: form message: ") + q(kNetworkError)))
      << output.toStdString();
}

// The sign-in windows open now.
std::vector<QWebEngineView*> signInWindows() {
  std::vector<QWebEngineView*> views;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* view = qobject_cast<QWebEngineView*>(widget); view && view->isVisible()) {
      views.push_back(view);
    }
  }
  return views;
}

class EnrolOffline : public ::testing::Test {
 protected:
  // The app's composition with the platform and sync service at `url`, its root view in a window
  // of main()'s size, and the enrolment form filled in and submitted.
  void enrolAt(const std::string& url) {
    AppCompositionOptions options;
    options.preferences = std::make_shared<platform::MemoryPreferences>();
    options.paths = platform::AppPaths(dir.path());
    options.keychain = std::make_shared<platform::MemoryKeychain>();
    options.backend = model::BackendConfiguration{url, url};
    composition = std::make_unique<AppComposition>(std::move(options));
    // The window of main(): the root view over the composition's context, at its size.
    ui::testing::ScreenOptions screen;
    screen.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
    screen.initialProperties = {
        {"context", QVariant::fromValue<QObject*>(composition->context())}};
    screen.size = {1180, 820};
    screen.prepareEngine = [](QQmlEngine& engine) { ui::prepareShellEngine(engine); };
    window = std::make_unique<ui::testing::ScreenWindow>(std::move(screen));
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    ASSERT_TRUE(window->waitFor([&] { return route() == QStringLiteral("login"); }));
    window->click(QStringLiteral("newRepRow"));
    window->typeIntoField(QStringLiteral("slugField"), QStringLiteral("acme"));
    typePin();
    window->click(QStringLiteral("enrollSubmit"));
  }
  QVariant route() { return window->find(QStringLiteral("rootRoute"))->property("route"); }
  void typePin() {
    for (const char* key : {"enrollKey2", "enrollKey5", "enrollKey8", "enrollKey0"}) {
      window->click(QString::fromLatin1(key));
    }
  }
  QString submitTitle() { return window->find(QStringLiteral("enrollSubmit"))->property("title").toString(); }
  bool submitEnabled() { return !window->find(QStringLiteral("enrollSubmit"))->property("disabled").toBool(); }
  int dots() { return window->find(QStringLiteral("enrollDots"))->property("filled").toInt(); }
  QString message() {
    QQuickItem* line = window->find(QStringLiteral("enrollMessage"));
    return line->opacity() > 0 ? line->property("text").toString() : QString();
  }
  // The form is the rep's again: nothing covers the window, the PIN is empty, the identifier
  // stays, and a new PIN enables the button.
  void expectTheFormBack() {
    EXPECT_TRUE(signInWindows().empty());
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_EQ(submitTitle(), q("متابعة"));
    EXPECT_EQ(dots(), 0);
    EXPECT_EQ(window->textOf(QStringLiteral("slugField")), QStringLiteral("acme"));
    typePin();
    EXPECT_TRUE(submitEnabled());
  }

  dz::testing::TempDir dir;
  std::unique_ptr<AppComposition> composition;
  std::unique_ptr<ui::testing::ScreenWindow> window;
};

TEST_F(EnrolOffline, AnUnreachablePlatformShowsTheNetworkErrorAndGivesTheFormBack) {
  // A loopback port nothing listens on: every connection is refused.
  boost::asio::io_context io;
  unsigned short port = 0;
  {
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
    port = probe.local_endpoint().port();
  }
  enrolAt("http://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(window->waitFor([&] { return !message().isEmpty(); }));
  EXPECT_EQ(message(), q(kNetworkError));
  expectTheFormBack();
}

TEST_F(EnrolOffline, ClosingTheSignInWindowEndsTheAttemptWithTheFormUsable) {
  // A platform that takes the connection and never answers: the page stays loading.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::address_v4::loopback(), 0});
  enrolAt("http://127.0.0.1:" + std::to_string(silent.local_endpoint().port()));
  ASSERT_TRUE(window->waitFor([&] { return !signInWindows().empty(); }));
  QWebEngineView* view = signInWindows().front();
  // Titled for what it does, sized and placed over the app's window.
  EXPECT_EQ(view->windowTitle(), q(kSignInTitle));
  EXPECT_TRUE(window->window().geometry().contains(view->geometry()))
      << view->geometry().x() << "," << view->geometry().y() << " " << view->width() << "x"
      << view->height();
  EXPECT_EQ(submitTitle(), q("جارٍ التسجيل…"));

  view->close();
  ASSERT_TRUE(window->waitFor([&] { return submitTitle() == q("متابعة"); }));
  EXPECT_EQ(message(), QString());  // a sign-in the rep closed says nothing
  expectTheFormBack();
}


// A receipt to export.
class FixedReceipt : public QObject, public ui::ReceiptSource {
 public:
  std::optional<printing::ReceiptData> receiptToShare() const override {
    return printing::sampleReceipt(1);
  }
};

// The desktop's save dialog, while it is open.
QFileDialog* openSaveDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The receipt share button in a window over the app's composition, with the save dialog main()
// gives the screens, in a fresh home whose documents folder the dialog opens on.
class SaveReceiptCopy : public ::testing::Test {
 protected:
  SaveReceiptCopy() {
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / ".config").string()));
    documents = QString::fromStdString((home.path() / "Documents").string());
    QDir().mkpath(documents);

    AppCompositionOptions options;
    options.preferences = std::make_shared<platform::MemoryPreferences>();
    options.paths = platform::AppPaths(dir.path());
    options.keychain = std::make_shared<platform::MemoryKeychain>();
    composition = std::make_unique<AppComposition>(std::move(options));
    composition->context()->setSaveFileDialog(std::make_shared<platform::qt::QtSaveFileDialog>());
    ui::testing::ScreenOptions screen;
    screen.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Order/ShareReceiptButton.qml"));
    screen.initialProperties = {
        {"context", QVariant::fromValue<QObject*>(composition->context())},
        {"source", QVariant::fromValue<QObject*>(&receipt)}};
    screen.size = {1180, 820};
    screen.prepareEngine = [](QQmlEngine& engine) { ui::prepareShellEngine(engine); };
    window = std::make_unique<ui::testing::ScreenWindow>(std::move(screen));
    // A button of a card's size, where a card places it.
    window->root()->setSize({220, 48});
    window->root()->setPosition({480, 200});
    window->pump();
  }
  ~SaveReceiptCopy() override {
    window.reset();
    composition.reset();
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
  }

  // The rep exports the receipt and taps "حفظ نسخة": the save dialog opens.
  QFileDialog* askToSave() {
    window->click(window->root());
    EXPECT_TRUE(window->waitFor(
        [&] { return window->find(QStringLiteral("shareSaveCopy"), false) != nullptr; }));
    window->click(QStringLiteral("shareSaveCopy"));
    EXPECT_TRUE(window->waitFor([] { return openSaveDialog() != nullptr; }));
    return openSaveDialog();
  }
  // Types `name` into the dialog's file name and presses Return; `replace` answers the dialog's
  // question about an existing file, when it asks one.
  void answer(QFileDialog* dialog, const QString& name, bool replace = false) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        question = box->text();
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    poll.start(50);
    QTest::keyClick(field, Qt::Key_Return);
    window->pump();
  }
  bool sheetOpen() { return window->root()->property("model").value<QObject*>()->property("sheetOpen").toBool(); }
  bool toasted(const char* text) {
    for (const auto& toast : composition->context()->app().toasts.get()) {
      if (toast.msg == text) return true;
    }
    return false;
  }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QByteArray savedHome, savedConfig;
  dz::testing::TempDir home;
  dz::testing::TempDir dir;
  QString documents;
  QString question;
  FixedReceipt receipt;
  std::unique_ptr<AppComposition> composition;
  std::unique_ptr<ui::testing::ScreenWindow> window;
};

TEST_F(SaveReceiptCopy, ABareNameIsSavedInTheDialogsFolderAsAPdf) {
  QFileDialog* dialog = askToSave();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(documents).canonicalPath());
  answer(dialog, QStringLiteral("copy"));
  ASSERT_TRUE(window->waitFor([&] { return !sheetOpen(); }));
  EXPECT_TRUE(contents(documents + "/copy.pdf").startsWith("%PDF")) << documents.toStdString();
  EXPECT_FALSE(toasted(ui::receipt_texts::kExportFailed));
}

TEST_F(SaveReceiptCopy, AnExistingFileIsReplacedOnlyAfterTheDialogsQuestion) {
  const QString kept = documents + "/old.pdf";
  {
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  QFileDialog* dialog = askToSave();
  ASSERT_NE(dialog, nullptr);
  answer(dialog, QStringLiteral("old.pdf"), false);
  EXPECT_TRUE(question.contains(QStringLiteral("old.pdf"))) << question.toStdString();
  EXPECT_EQ(contents(kept), QByteArray("old"));
  EXPECT_EQ(openSaveDialog(), dialog);  // the rep may choose another name
  EXPECT_TRUE(sheetOpen());

  question.clear();
  answer(dialog, QStringLiteral("old.pdf"), true);
  EXPECT_FALSE(question.isEmpty());
  ASSERT_TRUE(window->waitFor([&] { return !sheetOpen(); }));
  EXPECT_TRUE(contents(kept).startsWith("%PDF"));
}

TEST_F(SaveReceiptCopy, ACopyThatCannotBeWrittenShowsTheFailureToast) {
  QFileDialog* dialog = askToSave();
  ASSERT_NE(dialog, nullptr);
  // A folder no file can be made in.
  answer(dialog, QStringLiteral("/proc/copy.pdf"));
  ASSERT_TRUE(window->waitFor([&] { return !sheetOpen(); }));
  EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/copy.pdf")));
  EXPECT_TRUE(toasted(ui::receipt_texts::kExportFailed));
}

// Qt's own dialogs speak the app's Arabic, right to left, and saving uses a save dialog.
class QtDialogsArabic : public SaveReceiptCopy {};

TEST_F(QtDialogsArabic, TheSaveDialogIsASaveDialogInArabicRightToLeft) {
  QFileDialog* dialog = askToSave();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(dialog->windowTitle(), q("حفظ نسخة"));
  QStringList texts;
  for (auto* label : dialog->findChildren<QLabel*>()) {
    if (label->isVisible()) texts << label->text();
  }
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (button->isVisible()) texts << button->text();
  }
  const QString shown = texts.join('|');
  EXPECT_TRUE(shown.contains(q("ا&سم الملفّ:"))) << shown.toStdString();  // "File name"
  EXPECT_TRUE(shown.contains(q("ا&حفظ"))) << shown.toStdString();        // "Save"
  EXPECT_TRUE(shown.contains(q("ألغِ"))) << shown.toStdString();         // "Cancel"
  EXPECT_FALSE(shown.contains(QStringLiteral("Open"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("File name"))) << shown.toStdString();
  dialog->reject();
  window->pump();
  EXPECT_TRUE(sheetOpen());  // cancelling leaves the popup open
}

}  // namespace
}  // namespace dz::app
