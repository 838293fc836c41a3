// main() of the test programs that drive the app's own window: a widgets application made as
// the app's main() makes it (the sign-in page is a Qt WebEngine window, the desktop's dialogs
// are widgets), on the offscreen platform unless another is chosen, with Qt Quick's software
// renderer, right to left, with Qt's own Arabic texts and the app's font.
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QQuickWindow>
#include <QTranslator>

#include <gtest/gtest.h>

#include "platform/qt/weblogin/qt_web_login_session.h"
#include "services/auth/auth_service.h"
#include "ui/kit/kit_resources.h"
#include "ui/kit/qt_translations.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
  dz::platform::qt::registerWebLoginCallbackScheme(std::string(dz::services::auth::kCallbackScheme));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QApplication app(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  const std::unique_ptr<QTranslator> qtTexts = dz::ui::loadQtTranslations();
  if (qtTexts) QCoreApplication::installTranslator(qtTexts.get());
  dz::ui::installAppFont();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
