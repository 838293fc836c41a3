#pragma once
// A laid-out page as a flat list of things to paint: single lines of shaped text, filled
// rectangles (rules) and images, each with its box in layout units, plus the page's size. A
// layout is computed once and then painted onto any QPainter device: a QImage for the thermal
// raster, a QPdfWriter page for PDF export. Values; painting touches only the painter.
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace dz::printing {

// One line of text, shaped on its own in `direction`. Its box is as wide as the text's advance
// and one line high; the text is painted centred in it, from its top.
struct TextRun {
  QString text;
  QFont font;
  QRectF box;
  Qt::LayoutDirection direction = Qt::RightToLeft;
  QColor color = Qt::black;
};

// A filled rectangle.
struct RuleRun {
  QRectF box;
  QColor color = Qt::black;
};

// An image scaled into its box.
struct ImageRun {
  QRectF box;
  QImage image;
};

using DisplayItem = std::variant<TextRun, RuleRun, ImageRun>;

struct DisplayList {
  QSizeF size;  // the whole page; the content lies within it
  std::vector<DisplayItem> items;
};

// Paints the items in order with the painter's current transform. Paints no background.
void paintDisplayList(QPainter& painter, const DisplayList& list);

}  // namespace dz::printing
