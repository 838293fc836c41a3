#pragma once
// For test programs of views: one QGuiApplication for the whole program, created before the
// first test and destroyed after the last, on Qt Quick's software renderer (tests run on the
// offscreen platform). Including this header registers it; kitEngine() gives a QML engine that
// imports Dz.Kit.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <gtest/gtest.h>

#include <memory>

#include "ui/kit/kit_resources.h"

namespace dz::ui::testing {

class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    ensureKitResources();
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "gui_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

inline ::testing::Environment* const kGuiApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// A QML engine that imports Dz.Kit.
inline std::unique_ptr<QQmlEngine> kitEngine() {
  auto engine = std::make_unique<QQmlEngine>();
  prepareKitEngine(*engine);
  return engine;
}

// Creates the object described by `qml` (a document that imports what it uses); fails the
// test with the QML errors when it cannot.
inline std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QByteArray& qml) {
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
  std::unique_ptr<QObject> object(component.create());
  EXPECT_NE(object, nullptr) << component.errorString().toStdString();
  return object;
}

}  // namespace dz::ui::testing
