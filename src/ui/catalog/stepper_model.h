#pragma once
// StepperModel: the quantity stepper's logic ("StepperModel" in Dz.Catalog). It owns no
// quantity: it shows the owner's `qty` and asks for new ones through changeRequested (minus:
// qty - 1, plus: qty + 1, a committed typed entry: that number); the owner stores (or refuses)
// and hands back a new `qty`. The field's text starts as `qty` and then follows the owner by
// followOwner. Needs no app state. GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dz::ui {

class StepperModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The owner's quantity.
  Q_PROPERTY(qint64 qty READ qty WRITE setQty NOTIFY qtyChanged)
  // The text in the number field.
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  // The spoken value of the field: `qty` in plain digits.
  Q_PROPERTY(QString spokenValue READ spokenValue NOTIFY qtyChanged)
  // The field's spoken label.
  Q_PROPERTY(QString spokenLabel READ spokenLabel CONSTANT)
  // The large variant (cart lines) instead of the compact one (cards).
  Q_PROPERTY(bool large READ large WRITE setLarge NOTIFY largeChanged)
  // The variant's dimensions: row height and button side, field width, icon and font size.
  Q_PROPERTY(int rowHeight READ rowHeight NOTIFY largeChanged)
  Q_PROPERTY(int fieldWidth READ fieldWidth NOTIFY largeChanged)
  Q_PROPERTY(int iconSize READ iconSize NOTIFY largeChanged)
  Q_PROPERTY(int fontSize READ fontSize NOTIFY largeChanged)

 public:
  explicit StepperModel(QObject* parent = nullptr);

  qint64 qty() const { return qty_; }
  void setQty(qint64 qty);
  QString text() const { return text_; }
  QString spokenValue() const { return QString::number(qty_); }
  QString spokenLabel() const;
  bool large() const { return large_; }
  void setLarge(bool large);
  int rowHeight() const { return large_ ? 40 : 30; }
  int fieldWidth() const { return large_ ? 44 : 34; }
  int iconSize() const { return large_ ? 18 : 15; }
  int fontSize() const { return large_ ? 15 : 13; }

  Q_INVOKABLE void minus();
  Q_INVOKABLE void plus();
  // The rep edited the field.
  Q_INVOKABLE void edit(const QString& text);
  // Editing ended: accept or discard the typed text (commitTypedQuantity).
  Q_INVOKABLE void commit();
  // Editing ended for another owner: the typed text is dropped unreported and shows `qty`.
  Q_INVOKABLE void discard();

 signals:
  void qtyChanged();
  void textChanged();
  void largeChanged();
  // The quantity the rep asks for.
  void changeRequested(qint64 qty);

 private:
  void setText(const QString& text);

  qint64 qty_ = 0;
  bool qtySet_ = false;
  bool large_ = false;
  QString text_ = QStringLiteral("0");
};

}  // namespace dz::ui
