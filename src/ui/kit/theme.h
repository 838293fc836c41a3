#pragma once
// Theme: the design system's colours and fonts for QML ("Theme" in Dz.Kit). The palette is the
// model's OKLCH palette; the accent follows `accentMoveMode`, which the app state sets while the
// console moves stock. One process-wide instance, used on the GUI thread only.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "model/colors.h"
#include "platform/qt/bundled_fonts.h"

class QQmlEngine;
class QJSEngine;

namespace dz::ui {

QColor toQColor(const model::DisplayColor& color);

// The bundled text face and the face that draws what it lacks (symbols such as "₪").
inline constexpr const char* kTextFamily = platform::qt::kSansFamily;
inline constexpr const char* kFallbackFamily = platform::qt::kMonoFamily;

class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QColor paper READ paper CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor surface2 READ surface2 CONSTANT)
  Q_PROPERTY(QColor surface3 READ surface3 CONSTANT)
  Q_PROPERTY(QColor sunken READ sunken CONSTANT)
  Q_PROPERTY(QColor lineSoft READ lineSoft CONSTANT)
  Q_PROPERTY(QColor line READ line CONSTANT)
  Q_PROPERTY(QColor lineStrong READ lineStrong CONSTANT)
  Q_PROPERTY(QColor ink READ ink CONSTANT)
  Q_PROPERTY(QColor ink2 READ ink2 CONSTANT)
  Q_PROPERTY(QColor ink3 READ ink3 CONSTANT)
  Q_PROPERTY(QColor ink4 READ ink4 CONSTANT)
  Q_PROPERTY(QColor ink5 READ ink5 CONSTANT)
  Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
  Q_PROPERTY(QColor ok READ ok CONSTANT)
  Q_PROPERTY(QColor okSoft READ okSoft CONSTANT)
  Q_PROPERTY(QColor warn READ warn CONSTANT)
  Q_PROPERTY(QColor warnSoft READ warnSoft CONSTANT)
  Q_PROPERTY(QColor warnInk READ warnInk CONSTANT)
  Q_PROPERTY(QColor danger READ danger CONSTANT)
  Q_PROPERTY(QColor dangerSoft READ dangerSoft CONSTANT)
  Q_PROPERTY(QColor info READ info CONSTANT)
  Q_PROPERTY(QColor infoSoft READ infoSoft CONSTANT)
  Q_PROPERTY(QColor scrim READ scrim CONSTANT)
  // True while the console moves stock; the accent then takes hue 195 instead of 50.
  Q_PROPERTY(bool accentMoveMode READ accentMoveMode WRITE setAccentMoveMode NOTIFY
                 accentMoveModeChanged)
  // The accent of buttons and tones (lightness 0.56, chroma 0.115) for the current mode.
  Q_PROPERTY(QColor accent READ accent NOTIFY accentMoveModeChanged)
  Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
  // The application's default font (see defaultFont()).
  Q_PROPERTY(QFont defaultFont READ defaultFont CONSTANT)

 public:
  // The process-wide theme, created on first use.
  static Theme& instance();
  // The QML engine's singleton factory: the process-wide theme, owned by C++.
  static Theme* create(QQmlEngine*, QJSEngine*);

  QColor paper() const { return toQColor(model::palette::neutral985()); }
  QColor surface() const { return toQColor(model::palette::neutral100()); }
  QColor surface2() const { return toQColor(model::palette::neutral96b()); }
  QColor surface3() const { return toQColor(model::palette::neutral93()); }
  QColor sunken() const { return toQColor(model::palette::neutral96()); }
  QColor lineSoft() const { return toQColor(model::palette::neutral91()); }
  QColor line() const { return toQColor(model::palette::neutral88()); }
  QColor lineStrong() const { return toQColor(model::palette::neutral78()); }
  QColor ink() const { return toQColor(model::palette::neutral18()); }
  QColor ink2() const { return toQColor(model::palette::neutral28()); }
  QColor ink3() const { return toQColor(model::palette::neutral50()); }
  QColor ink4() const { return toQColor(model::palette::neutral62()); }
  QColor ink5() const { return toQColor(model::palette::neutral72()); }
  QColor onAccent() const { return toQColor(model::palette::neutral99()); }
  QColor ok() const { return toQColor(model::palette::green50()); }
  QColor okSoft() const { return toQColor(model::palette::green95()); }
  QColor warn() const { return toQColor(model::palette::amber72()); }
  QColor warnSoft() const { return toQColor(model::palette::amber96()); }
  QColor warnInk() const { return toQColor(model::palette::amber22()); }
  QColor danger() const { return toQColor(model::palette::red55()); }
  QColor dangerSoft() const { return toQColor(model::palette::red95()); }
  QColor info() const { return toQColor(model::palette::blue55()); }
  QColor infoSoft() const { return toQColor(model::palette::blue95()); }
  QColor scrim() const;

  bool accentMoveMode() const { return accentMoveMode_; }
  void setAccentMoveMode(bool moving);
  QColor accent() const { return accentTint(0.56, 0.115, accentMoveMode_); }
  QString textFamily() const { return QString::fromLatin1(kTextFamily); }

  // The accent of lightness `l` and chroma `c` in the given mode. QML passes
  // Theme.accentMoveMode so that its binding follows the mode.
  Q_INVOKABLE QColor accentTint(double l, double c, bool moveMode) const;

  // The display colour of an OKLCH triple (a shop's or a rep's colour), fully opaque.
  Q_INVOKABLE QColor oklch(double l, double c, double h) const;

  // The text face at `pixelSize`, rounded to whole pixels (11.5 → 12: Qt 6.4 draws no
  // fractional sizes), and `weight` (Font.Normal, Font.DemiBold ...) with `letterSpacing` extra pixels between letters, falling
  // back to the symbol face for characters it lacks.
  Q_INVOKABLE QFont font(double pixelSize, int weight = QFont::Normal,
                         double letterSpacing = 0) const;

  // The application's default font: what a plain Text without a font of its own draws with,
  // in the app and in the screen renderer alike (installAppFont sets it).
  QFont defaultFont() const { return font(kDefaultPixelSize); }
  static constexpr double kDefaultPixelSize = 14;

 signals:
  void accentMoveModeChanged();

 private:
  Theme() = default;
  bool accentMoveMode_ = false;
};

}  // namespace dz::ui
