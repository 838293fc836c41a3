/*
 * Draws a display list by visiting its items in order, with one overload per kind of item, inside
 * a single save and restore, so the caller gets its painter back with its own font, pen and render
 * hints.
 */
#include "printing/display_list.h"

#include <QPainter>
#include <QTextOption>

namespace dz::printing {
namespace {

struct ItemPainter {
  QPainter& painter;

  void operator()(const TextRun& run) const {
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setTextDirection(run.direction);
    // A box slightly narrower than its text would otherwise push the last word onto a second line.
    option.setWrapMode(QTextOption::NoWrap);
    painter.setFont(run.font);
    painter.setPen(run.color);
    painter.drawText(run.box, run.text, option);
  }

  void operator()(const RuleRun& rule) const { painter.fillRect(rule.box, rule.color); }

  void operator()(const ImageRun& run) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(run.box, run.image);
  }
};

}  // namespace

void paintDisplayList(QPainter& painter, const DisplayList& list) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const ItemPainter paint{painter};
  for (const DisplayItem& item : list.items) std::visit(paint, item);
  painter.restore();
}

}  // namespace dz::printing
