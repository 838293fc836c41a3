/*
 * Breaks a text into lines with QTextLayout, measures each line with the font's metrics and later
 * turns the lines into text runs on a display list. The constructor does the breaking and
 * measuring, so width and height are known before anything is placed. The placing methods only
 * read those stored results and may be called repeatedly. lines_ and lineWidths_ run in parallel,
 * one width per line, and drawing relies on their indexes matching.
 */
#include "printing/text_block.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

namespace dz::printing {
namespace {

// Keeps the space at which a line was broken out of its measured width, which would otherwise
// shift right-aligned and centred lines.
QString withoutTrailingSpaces(QString line) {
  qsizetype end = line.size();
  while (end > 0 && line.at(end - 1).isSpace()) --end;
  line.truncate(end);
  return line;
}

}  // namespace

TextBlock::TextBlock(const QString& text, const QFont& font, QColor color,
                     Qt::LayoutDirection direction, double maxWidth)
    : font_(font), color_(color), direction_(direction) {
  const QFontMetricsF metrics(font_);
  lineHeight_ = metrics.height();
  lineSpacing_ = metrics.lineSpacing();

  QTextOption option;
  option.setTextDirection(direction_);
  // An infinite width turns wrapping off, and the layout then gets a huge finite line width
  // instead. Finite widths below 1 are raised to 1.
  option.setWrapMode(std::isfinite(maxWidth) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                             : QTextOption::NoWrap);
  const double lineWidth = std::isfinite(maxWidth) ? std::max(maxWidth, 1.0) : 1e9;

  // Hard line breaks become paragraph separators for QTextLayout.
  QString prepared = text;
  // This swaps one character for one, so the positions QTextLine reports index straight into
  // prepared.
  prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(prepared, font_);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(lineWidth);
    QString piece = prepared.mid(line.textStart(), line.textLength());
    piece.remove(QChar::LineSeparator);
    lines_.push_back(withoutTrailingSpaces(std::move(piece)));
  }
  layout.endLayout();
  // At least one line must exist, or size() - 1 in the height below would wrap around.
  if (lines_.empty()) lines_.emplace_back();

  for (const QString& line : lines_) {
    const double advance = line.isEmpty() ? 0.0 : metrics.horizontalAdvance(line);
    lineWidths_.push_back(advance);
    width_ = std::max(width_, advance);
  }
  // The last line adds its height rather than a full spacing: three lines with spacing 20 and
  // height 18 give 2 * 20 + 18 = 58.
  height_ = lineSpacing_ * double(lines_.size() - 1) + lineHeight_;
}

void TextBlock::place(DisplayList& list, QPointF topLeft, Qt::Alignment alignment) const {
  double y = topLeft.y();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    double x = topLeft.x();
    // In a block 100 wide, a line of 60 moves right by 40 when right-aligned and by 20 when
    // centred.
    if (alignment & Qt::AlignRight) x += width_ - lineWidths_[i];
    if (alignment & Qt::AlignHCenter) x += (width_ - lineWidths_[i]) / 2;
    // An empty line adds no run, but y still advances below, so blank lines keep their space.
    if (!lines_[i].isEmpty()) {
      list.items.push_back(
          TextRun{lines_[i], font_, QRectF(x, y, lineWidths_[i], lineHeight_), direction_, color_});
    }
    y += lineSpacing_;
  }
}

void TextBlock::placeLeading(DisplayList& list, QPointF topLeft) const {
  place(list, topLeft, direction_ == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// Gives 0 for a text that is empty or only white space, since empty parts are skipped.
double widestWordWidth(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  double widest = 0;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")),
                                        Qt::SkipEmptyParts)) {
    widest = std::max(widest, metrics.horizontalAdvance(word));
  }
  return widest;
}

}  // namespace dz::printing
