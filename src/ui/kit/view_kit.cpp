/*
 * Turns tenant settings, label tables and pill colours into the texts, colours and geometry that
 * the kit's QML views show. The instance stores no values: results come from the arguments, the
 * tables and, for the currency, the current tenant settings, which are read anew on each call.
 * Pill kinds cross to QML as plain ints and come back through pillKindOf, while status keys go
 * through statusOrFallback, so that kind and text come from the same entry.
 */
#include "ui/kit/view_kit.h"

#include "model/number_format.h"
#include "model/tenant_settings.h"
#include "ui/kit/icon_vocabulary.h"
#include "ui/kit/label_tables.h"
#include "ui/kit/popover_placement.h"
#include "ui/kit/process_singleton.h"
#include "ui/kit/qt_text.h"
#include "ui/kit/theme.h"

namespace dz::ui {

// The two enums are cast into each other by value, in both directions. Comparing the last entry
// stops the build when a kind is added before it in only one of them.
static_assert(static_cast<int>(PillKind::accent) == ViewKit::Accent, "one order of pill kinds");

namespace {

// QML can pass any int, so one outside the range, such as -1 or 6, becomes muted instead of an
// invalid enum value. The test relies on Ok being first and Accent last.
PillKind pillKindOf(int kind) {
  return kind >= ViewKit::Ok && kind <= ViewKit::Accent ? static_cast<PillKind>(kind)
                                                        : PillKind::muted;
}

StatusLabel statusOrFallback(const QString& key) {
  return orderStatusLabel(key.toStdString()).value_or(StatusLabel{PillKind::info, "مؤكد"});
}

}  // namespace

// Each isolate opened needs its own pop, the inner one closing first. For "₪" the result is six
// characters: U+2066, a space, U+2068, the sign, and U+2069 twice.
QString currencyAfterNumber(const QString& currency) {
  QString text = toQString(model::kLeftToRightIsolate);
  text += QLatin1Char(' ');
  text += toQString(model::kFirstStrongIsolate);
  text += currency;
  text += toQString(model::kPopDirectionalIsolate);
  text += toQString(model::kPopDirectionalIsolate);
  return text;
}

ViewKit& ViewKit::instance() {
  static ViewKit kit;
  return kit;
}

ViewKit* ViewKit::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

QStringList ViewKit::iconNames() const {
  QStringList names;
  for (std::string_view name : iconVocabulary()) names.append(toQString(name));
  return names;
}

QString ViewKit::currency() const {
  return QString::fromStdString(model::TenantSettings::current().currency);
}

int ViewKit::currencyDecimals() const {
  return static_cast<int>(model::TenantSettings::current().currencyDecimals);
}

QString ViewKit::moneyText(double value, int decimals, const QString& currency) const {
  return QString::fromStdString(model::formatMoney(value, decimals, currency.toStdString()));
}

bool ViewKit::orderStatusKnown(const QString& key) const {
  return orderStatusLabel(key.toStdString()).has_value();
}

int ViewKit::orderStatusKind(const QString& key) const {
  return static_cast<int>(statusOrFallback(key).kind);
}

QString ViewKit::orderStatusText(const QString& key) const {
  return toQString(statusOrFallback(key).label);
}

QString ViewKit::fulfillmentModeText(const QString& key) const {
  return toQString(fulfillmentModeLabel(key.toStdString()).value_or(std::string_view{}));
}

QColor ViewKit::pillTextColor(int kind, bool moveMode) const {
  return toQColor(pillColors(pillKindOf(kind), moveMode).text);
}

QColor ViewKit::pillBackground(int kind, bool moveMode) const {
  return toQColor(pillColors(pillKindOf(kind), moveMode).background);
}

QVariantMap ViewKit::popoverPlacement(const QRectF& anchor, const QSizeF& content,
                                      const QRectF& bounds, double margin, double arrow,
                                      double arrowInset) const {
  const PopoverPlacement placed =
      placePopover(anchor, content, bounds, margin, arrow, arrowInset);
  // QML reads the map by these names, and a missing key is just undefined there, so rename one
  // only together with its readers.
  return {{QStringLiteral("x"), placed.card.x()},
          {QStringLiteral("y"), placed.card.y()},
          {QStringLiteral("width"), placed.card.width()},
          {QStringLiteral("height"), placed.card.height()},
          {QStringLiteral("arrowX"), placed.arrowX},
          {QStringLiteral("below"), placed.below}};
}

QString ViewKit::sectionTitleText(const QString& text) const {
  // QString::toUpper follows the C locale, so the result does not vary with the user's language.
  return text.toUpper();
}

QString ViewKit::readingOrder(const QString& text, bool rightToLeft) const {
  return inReadingOrder(text, rightToLeft);
}

namespace {
constexpr char16_t kLeftToRightMark = u'\u200E';
constexpr char16_t kRightToLeftMark = u'\u200F';
}  // namespace

// Strips the marks first, so a repeated call does not pile them up: "24 × 1" grows from 6
// characters to 7 and stays at 7, even when the direction changes.
QString inReadingOrder(const QString& text, bool rightToLeft) {
  return QChar(rightToLeft ? kRightToLeftMark : kLeftToRightMark) + withoutDirectionMarks(text);
}

// Takes its argument by value and edits that copy. Marks go wherever they stand in the text, not
// only at its start.
QString withoutDirectionMarks(QString text) {
  text.remove(QChar(kLeftToRightMark));
  text.remove(QChar(kRightToLeftMark));
  return text;
}

}  // namespace dz::ui
