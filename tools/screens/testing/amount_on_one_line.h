#pragma once
// For tests of the named screens: whether an amount that ends a sentence of styled text (the
// cart's overdue banner: words, then the amount in bold) stands whole on one of the lines the
// text item draws. Read off the drawn window, not laid out again: the item's last drawn line
// (where the sentence ends) must be at least as wide as the whole amount in its bold font, which
// it is only when no line ends inside the amount. GUI thread only.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QString>

#include <optional>

#include "ui/testing/drawn_text.h"

namespace dz::screens::probe {

// What a styled text draws: its tags left out, its entities read.
inline QString styledPlainText(QString styled) {
  styled.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  styled.replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)));
  styled.replace(QLatin1String("&lt;"), QLatin1String("<"));
  styled.replace(QLatin1String("&gt;"), QLatin1String(">"));
  styled.replace(QLatin1String("&quot;"), QLatin1String("\""));
  styled.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return styled;
}

// What keeps the amount that ends the styled text `text` (from its left-to-right isolate to its
// end, in bold) from standing whole on one drawn line, in `drawn` (the window as grabbed);
// nothing when it stands whole.
inline std::optional<QString> amountBrokenAcrossLines(const QQuickItem* text, const QImage& drawn) {
  const QString plain = styledPlainText(text->property("text").toString());
  const qsizetype from = plain.indexOf(QChar(0x2066));
  if (from < 0) return QStringLiteral("no amount in \u201C%1\u201D").arg(plain);
  QString amount = plain.mid(from);
  amount.remove(QRegularExpression(QStringLiteral("[\u200E\u200F\u2066-\u2069]")));
  QFont bold = text->property("font").value<QFont>();
  bold.setBold(true);
  const double scale =
      QLineF(text->mapToScene(QPointF(0, 0)), text->mapToScene(QPointF(1, 0))).length();
  const double amountWidth = QFontMetricsF(bold).horizontalAdvance(amount) * scale;
  const auto lines = ui::testing::inkLines(text, drawn);
  const int expected = text->property("lineCount").toInt();
  if (static_cast<int>(lines.size()) != expected || lines.empty()) {
    return QStringLiteral("%1 lines read off the window, the text lays out %2")
        .arg(lines.size())
        .arg(expected);
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (lines[l].width() <= 0) return QStringLiteral("line %1 draws nothing").arg(l + 1);
  }
  // A pixel's worth at each end for anti-aliasing and the glyphs' side bearings.
  constexpr double kBearings = 3;
  if (lines.back().width() + kBearings < amountWidth) {
    return QStringLiteral("its last line draws %1 px, the amount \u201C%2\u201D takes %3 px: a line "
                          "ends inside the amount (%4 lines)")
        .arg(lines.back().width(), 0, 'f', 1)
        .arg(amount)
        .arg(amountWidth, 0, 'f', 1)
        .arg(lines.size());
  }
  return std::nullopt;
}

}  // namespace dz::screens::probe
