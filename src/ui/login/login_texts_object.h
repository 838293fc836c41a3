#pragma once
// LoginTexts: the login screens' fixed texts for QML ("LoginTexts.text.<name>" in Dz.Login), read
// from login_texts.h so that each text is written once. GUI thread only.
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class LoginTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Each fixed text under its name (chooseAccount, newRep, enterPin ...).
  Q_PROPERTY(QVariantMap text READ text CONSTANT)

 public:
  explicit LoginTexts(QObject* parent = nullptr) : QObject(parent) {}
  static QVariantMap text();
};

}  // namespace dz::ui
