#pragma once
// A text broken into lines that fit a width and measured with its font, ready to be placed on a
// display list. Layouts use it to size stacks and rows before they place anything. Needs the
// fonts to be usable (a QGuiApplication).
#include <limits>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include "printing/display_list.h"

namespace dz::printing {

class TextBlock {
 public:
  // Breaks `text` at word boundaries (inside a word only when the word alone is too wide) so
  // that no line is wider than `maxWidth`; without a width the text stays on one line. Line
  // breaks in the text start new lines. An empty text gives one empty line.
  TextBlock(const QString& text, const QFont& font, QColor color, Qt::LayoutDirection direction,
            double maxWidth = std::numeric_limits<double>::infinity());

  double width() const { return width_; }    // of the widest line
  double height() const { return height_; }  // from the first line's top to the last's bottom
  const std::vector<QString>& lines() const { return lines_; }

  // Appends one TextRun per line, the block's top-left corner at `topLeft`. Lines narrower
  // than the block sit at its left edge, its right edge or its centre, as `alignment` says
  // (Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter).
  void place(DisplayList& list, QPointF topLeft, Qt::Alignment alignment) const;

  // The same with the block's leading edge in its own direction: the right edge for right to
  // left, the left edge for left to right.
  void placeLeading(DisplayList& list, QPointF topLeft) const;

 private:
  QFont font_;
  QColor color_;
  Qt::LayoutDirection direction_;
  std::vector<QString> lines_;
  std::vector<double> lineWidths_;
  double lineHeight_ = 0;
  double lineSpacing_ = 0;
  double width_ = 0;
  double height_ = 0;
};

// The advance of the widest word of `text` in `font` (words split at white space): the least
// width in which the text wraps by words alone.
double widestWordWidth(const QString& text, const QFont& font);

}  // namespace dz::printing
