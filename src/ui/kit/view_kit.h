#pragma once
// ViewKit: what the kit's views show, decided in C++ so that the QML files only lay out: amount
// texts, the order-status and fulfilment-mode label tables, pill colours and section titles.
// One process-wide instance ("ViewKit" in Dz.Kit), used on the GUI thread only.
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace dz::ui {

// `text` read as a paragraph in the given direction, whatever its own letters would choose: a
// text with no letter of its own ("24 × 1") takes the layout's reading order, and an Arabic
// label under a left-to-right layout keeps its closing colon beside the value after it. It
// leads with an invisible direction mark (U+200F right to left, U+200E left to right); a mark
// it already leads with is replaced.
QString inReadingOrder(const QString& text, bool rightToLeft);
// `text` without the direction marks inReadingOrder adds: what a rep typed into a field that
// showed them.
QString withoutDirectionMarks(QString text);

// The currency as it follows a number drawn apart from it, in a font of its own: one space and
// the currency, read left to right after the number in either layout direction, the currency
// kept whole in its own direction ("12.345" then " ر.ع.", never ".ر.ع"). What formatMoney
// writes after the number, with the same isolates; they draw nothing.
QString currencyAfterNumber(const QString& currency);

class ViewKit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The tenant's currency written after every amount, and its fraction digits: those of the
  // process-wide tenant settings (model::TenantSettings::current()), which the app state keeps
  // equal to its tenant. The kit keeps no copy of them.
  Q_PROPERTY(QString currency READ currency NOTIFY currencyChanged)
  Q_PROPERTY(int currencyDecimals READ currencyDecimals NOTIFY currencyChanged)
  // Every icon name of the vocabulary, in table order.
  Q_PROPERTY(QStringList iconNames READ iconNames CONSTANT)

 public:
  // The tones of a pill, in the order of the kit's PillKind.
  enum Kind { Ok, Warn, Info, Danger, Muted, Accent };
  Q_ENUM(Kind)

  static ViewKit& instance();
  static ViewKit* create(QQmlEngine*, QJSEngine*);

  QStringList iconNames() const;
  QString currency() const;
  int currencyDecimals() const;
  // Tells the kit's views that the process-wide tenant settings changed: every amount redraws
  // in the new currency and decimals. Whoever replaces those settings calls it afterwards (the
  // AppContext does, on every change of the app state's tenant).
  void notifyTenantChanged() { emit currencyChanged(); }

  // formatNumber of `value` with `decimals`, a space and `currency` ("1,234.5 ₪"). QML passes
  // ViewKit.currencyDecimals and ViewKit.currency so that its binding follows them.
  Q_INVOKABLE QString moneyText(double value, int decimals, const QString& currency) const;
  // currencyAfterNumber, for an amount whose number and currency are drawn in two styles.
  Q_INVOKABLE QString currencyPart(const QString& currency) const {
    return currencyAfterNumber(currency);
  }

  // The pill of an order-status key; unknown keys give info "مؤكد", the fallback of the
  // customer screens. orderStatusKnown tells whether the key is in the table.
  Q_INVOKABLE bool orderStatusKnown(const QString& key) const;
  Q_INVOKABLE int orderStatusKind(const QString& key) const;
  Q_INVOKABLE QString orderStatusText(const QString& key) const;
  // The label of a fulfilment-mode key; "" when the key is not in the table (nothing shown).
  Q_INVOKABLE QString fulfillmentModeText(const QString& key) const;

  // Text-and-dot colour and background of a pill `kind` in the given console mode.
  Q_INVOKABLE QColor pillTextColor(int kind, bool moveMode) const;
  Q_INVOKABLE QColor pillBackground(int kind, bool moveMode) const;

  // Where a popover's card goes (placePopover): a map of the card's x, y, width and height,
  // `arrowX` (from the card's left edge) and `below`.
  Q_INVOKABLE QVariantMap popoverPlacement(const QRectF& anchor, const QSizeF& content,
                                           const QRectF& bounds, double margin, double arrow,
                                           double arrowInset) const;

  // A section title as shown: letters that have case in upper case, Arabic unchanged.
  Q_INVOKABLE QString sectionTitleText(const QString& text) const;

  // inReadingOrder: a product's pack, or a label followed by its value, as shown under a
  // layout that is right to left or not (LayoutMirroring.enabled).
  Q_INVOKABLE QString readingOrder(const QString& text, bool rightToLeft) const;

 signals:
  void currencyChanged();

 private:
  ViewKit() = default;
};

}  // namespace dz::ui
