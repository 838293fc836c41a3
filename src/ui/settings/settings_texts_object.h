#pragma once
// SettingsTexts: the settings screens' fixed texts for QML ("SettingsTexts.text.<name>" in
// Dz.Settings), read from settings_texts.h so that each text is written once. GUI thread only.
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class SettingsTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Each fixed text under its name without the "k" (settingsTitle, close, menu ...).
  Q_PROPERTY(QVariantMap text READ text CONSTANT)

 public:
  explicit SettingsTexts(QObject* parent = nullptr) : QObject(parent) {}
  static QVariantMap text();
};

}  // namespace dz::ui
