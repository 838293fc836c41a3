#pragma once
// CustomersText: the family's texts for QML, by name ("CustomersText.t.pickerTitle"), from
// customers_texts.h. One process-wide instance; GUI thread only.
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace dz::ui {

class CustomersText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Every text, keyed by its name without the leading "k" and with a lower-case first letter.
  Q_PROPERTY(QVariantMap t READ table CONSTANT)

 public:
  static CustomersText* create(QQmlEngine*, QJSEngine*);
  QVariantMap table() const;

 private:
  CustomersText() = default;
};

}  // namespace dz::ui
