/*
 * Works out what is drawn on screen in two independent ways: by laying a text out again to find
 * where each character's glyphs stand, and by looking for ink in a grabbed image. For the first, a
 * walk over the item tree collects characters from visible Text items, maps them into window
 * coordinates and hands them to one reader, which groups them into lines and sorts each from left
 * to right. For the second, the text's content rectangle is scaled to image pixels, cut into equal
 * lines and scanned for pixels unlike the background. No state is kept between calls.
 */
#include "ui/testing/drawn_text.h"

#include <QGlyphRun>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

namespace dz::ui::testing {
namespace {

// One character as drawn: where its glyphs stand in the window.
struct Drawn {
  QString text;  // one character (or a surrogate pair)
  // The extents are in layout coordinates when layOut fills them and in window coordinates once
  // drawnBy has mapped them. Top and bottom are those of the whole text line, so characters on one
  // line share them whatever their shape.
  double left;
  double right;
  double top;
  double bottom;
};

// Marks that steer the bidirectional algorithm and draw nothing.
bool isDirectionMark(char16_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool isQuickText(const QObject* object) {
  // A Text declared in QML may carry a generated class name, so the superclasses are searched too.
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    if (qstrcmp(meta->className(), "QQuickText") == 0) return true;
  }
  return false;
}

// The characters of `text` laid out with `option` in lines `lineWidth` wide (one unbounded line,
// starting at 0, when negative), each with its glyphs' extent in layout coordinates. Returns the
// width of the widest line.
double layOut(const QString& text, const QFont& font, QTextOption option, double lineWidth,
              std::vector<Drawn>& out) {
  QTextLayout layout(text, font);
  // AlignAbsolute stops Qt from mirroring AlignLeft for right-to-left text, which would push the
  // glyphs to the far end of the 1e6-wide line. The option is a copy, so the caller's alignment is
  // untouched.
  if (lineWidth < 0) option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  double widest = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the height is read, since setting it is what fills the line
    // with text.
    line.setLineWidth(lineWidth >= 0 ? lineWidth : 1e6);
    line.setPosition(QPointF(0, y));
    y += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  for (int l = 0; l < layout.lineCount(); ++l) {
    const QTextLine line = layout.lineAt(l);
    const int end = line.textStart() + line.textLength();
    for (int i = line.textStart(); i < end;) {
      // A surrogate pair is taken as one character, unless the line ends between its halves.
      const int size = text.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
      const char16_t c = text.at(i).unicode();
      if (!isDirectionMark(c)) {
        // Inverted start values: a character that yields no glyphs keeps left greater than right
        // and is dropped below.
        double left = 1e9;
        double right = -1e9;
        for (const QGlyphRun& run : line.glyphRuns(i, size)) {
          const auto indexes = run.glyphIndexes();
          const auto positions = run.positions();
          const auto advances = run.rawFont().advancesForGlyphIndexes(indexes);
          for (qsizetype g = 0; g < indexes.size(); ++g) {
            left = std::min(left, positions[g].x());
            right = std::max(right, positions[g].x() + advances.value(g).x());
          }
        }
        if (left <= right) {
          out.push_back({text.mid(i, size), left, right, line.y(), line.y() + line.height()});
        }
      }
      i += size;
    }
  }
  return widest;
}

// The characters a Text item draws, in window coordinates.
void drawnBy(const QQuickItem* item, std::vector<Drawn>& out) {
  const QString text = item->property("text").toString();
  if (text.isEmpty()) return;
  const auto font = item->property("font").value<QFont>();
  const double leftPadding = item->property("leftPadding").toDouble();
  const double rightPadding = item->property("rightPadding").toDouble();
  const double topPadding = item->property("topPadding").toDouble();
  const int wrap = item->property("wrapMode").toInt();
  const int align = item->property("effectiveHorizontalAlignment").toInt();
  QTextOption option;
  option.setAlignment(Qt::Alignment(align));
  option.setWrapMode(QTextOption::WrapMode(wrap));
  const double available = item->width() - leftPadding - rightPadding;
  // An unwrapped line is as wide as its text; the alignment then places it in the item.
  std::vector<Drawn> own;
  const bool oneLine = wrap == QTextOption::NoWrap;
  const double natural = layOut(text, font, option, oneLine ? -1 : available, own);
  // A wrapped text was aligned by the layout itself, so it needs no shift. A single line was laid
  // out from 0: with 100 available and 40 natural, it moves by 60 when right-aligned and by 30
  // when centred.
  double shift = 0;
  if (oneLine) {
    if (align & Qt::AlignRight) shift = available - natural;
    if (align & Qt::AlignHCenter) shift = (available - natural) / 2;
  }
  for (Drawn& d : own) {
    // Mapping the whole rectangle, not just a point, gives ordered left and right edges even under
    // a mirroring transform.
    const QRectF where = item->mapRectToScene(
        QRectF(QPointF(leftPadding + shift + d.left, topPadding + d.top),
               QPointF(leftPadding + shift + d.right, topPadding + d.bottom)));
    out.push_back({d.text, where.left(), where.right(), where.top(), where.bottom()});
  }
}

// Reads `drawn` line by line (characters whose vertical middles share a band), each from left
// to right.
QString read(std::vector<Drawn> drawn, double gap) {
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const Drawn& a, const Drawn& b) { return a.top < b.top; });
  std::vector<std::vector<Drawn>> bands;
  double bandBottom = 0;
  for (const Drawn& d : drawn) {
    // A band's bottom is that of its first character and does not grow. After a first character at
    // 0 to 20, one at 4 to 24 has its middle at 14 and joins; one at 20 to 40 has its middle at 30
    // and starts a new band.
    if (bands.empty() || (d.top + d.bottom) / 2 > bandBottom) {
      bands.emplace_back();
      bandBottom = d.bottom;
    }
    bands.back().push_back(d);
  }
  QString result;
  for (auto& band : bands) {
    std::stable_sort(band.begin(), band.end(), [](const Drawn& a, const Drawn& b) {
      return (a.left + a.right) / 2 < (b.left + b.right) / 2;
    });
    if (!result.isEmpty()) result += QLatin1Char('\n');
    for (std::size_t i = 0; i < band.size(); ++i) {
      // The gap must be exceeded: with a gap of 12, edges at 50 and 62 read as one piece, 50 and
      // 63 get the bar.
      if (i > 0 && band[i].left - band[i - 1].right > gap) result += QLatin1Char('|');
      result += band[i].text;
    }
  }
  return result;
}

// A property the item lacks reads as 0.
double number(const QQuickItem* item, const char* name) { return item->property(name).toDouble(); }

}  // namespace

QRectF drawnTextArea(const QQuickItem* text) {
  // Qt's alignment values as QML reads them.
  constexpr int kAlignRight = 0x2;
  constexpr int kAlignHCenter = 0x4;
  constexpr int kAlignBottom = 0x40;
  constexpr int kAlignVCenter = 0x80;
  const double width = number(text, "contentWidth");
  const double height = number(text, "contentHeight");
  const double left = number(text, "leftPadding");
  const double right = number(text, "rightPadding");
  const double top = number(text, "topPadding");
  const double bottom = number(text, "bottomPadding");
  const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
  const int vertical = text->property("verticalAlignment").toInt();
  // Starts at the leading padding, which stands when no right or centre bit is set. For a width of
  // 200, paddings of 10 and 30 and content of 60, right alignment gives 110 and centring gives 60.
  double x = left;
  if (horizontal & kAlignRight) x = text->width() - right - width;
  if (horizontal & kAlignHCenter) x = left + (text->width() - left - right - width) / 2;
  double y = top;
  if (vertical & kAlignBottom) y = text->height() - bottom - height;
  if (vertical & kAlignVCenter) y = top + (text->height() - top - bottom - height) / 2;
  return text->mapRectToScene(QRectF(x, y, width, height));
}

std::vector<InkLine> inkLines(const QQuickItem* text, const QImage& drawn) {
  const int lines = text->property("lineCount").toInt();
  const QQuickWindow* window = text->window();
  if (lines <= 0 || window == nullptr || drawn.isNull() || window->width() <= 0) return {};
  // The scans below read each pixel as a 32-bit QRgb, which this format guarantees.
  const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
  // Image pixels per window unit: a 1600-pixel grab of an 800-wide window gives 2.
  const double toImageX = image.width() / double(window->width());
  const double toImageY = image.height() / double(window->height());
  const QRectF area = drawnTextArea(text);
  // Rounded outwards to keep partly covered edge pixels, then limited to the image so that no scan
  // reads outside it.
  const QRect box = QRectF(area.x() * toImageX, area.y() * toImageY, area.width() * toImageX,
                           area.height() * toImageY)
                        .toAlignedRect()
                        .intersected(image.rect());
  // An empty box would leave no colours to count, and the maximum below would then have no element
  // to point to.
  if (box.isEmpty()) return {};
  // The colour most of the area has is what the text is drawn on.
  std::map<QRgb, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The mask drops alpha and the low four bits of each channel, so near-identical shades count
    // as one colour.
    for (int x = box.left(); x <= box.right(); ++x) ++counts[line[x] & 0xF0F0F0];
  }
  const QRgb paper =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  const auto ink = [&](QRgb pixel) {
    // Masked channels differ in steps of 16, so a total above 48 means at least four steps.
    // Against F0F0F0, E0E0E0 totals 48 and is paper, while D0E0E0 totals 64 and is ink.
    const QRgb level = pixel & 0xF0F0F0;
    return std::abs(qRed(level) - qRed(paper)) + std::abs(qGreen(level) - qGreen(paper)) +
               std::abs(qBlue(level) - qBlue(paper)) >
           48;
  };
  std::vector<InkLine> result(static_cast<std::size_t>(lines));
  const double lineHeight = box.height() / double(lines);
  for (int l = 0; l < lines; ++l) {
    const int top = box.top() + static_cast<int>(l * lineHeight);
    // Ends one row before the next line's top, so no row is counted twice: a box 41 high with two
    // lines gives rows 0 to 19 and 20 to 40.
    const int bottom = std::min(box.bottom(), box.top() + static_cast<int>((l + 1) * lineHeight) - 1);
    int left = box.right() + 1;
    int right = box.left() - 1;
    for (int y = top; y <= bottom; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = box.left(); x <= box.right(); ++x) {
        if (!ink(line[x])) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // One is added because the last ink pixel is included: at ratio 2, pixels 20 to 39 become 10
    // to 20. A line without ink keeps InkLine's defaults.
    if (left <= right) result[static_cast<std::size_t>(l)] = {left / toImageX, (right + 1) / toImageX};
  }
  return result;
}

QString drawnLeftToRight(const QQuickItem* root, double gap) {
  std::vector<Drawn> drawn;
  std::deque<const QQuickItem*> pending{root};
  while (!pending.empty()) {
    const QQuickItem* item = pending.front();
    pending.pop_front();
    // Skipping an item here also skips its subtree, as its children are never queued. That is why
    // checking each item's own opacity is enough to leave out the children of a fully transparent
    // parent.
    if (!item->isVisible() || item->opacity() <= 0) continue;
    if (isQuickText(item)) drawnBy(item, drawn);
    // Held in a variable so that both iterators below come from the same list.
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return read(std::move(drawn), gap);
}

QString drawnLeftToRight(const QString& text, const QFont& font) {
  std::vector<Drawn> drawn;
  layOut(text, font, QTextOption(), -1, drawn);
  // A gap this large keeps bars out of the result, however far apart the pieces stand.
  return read(std::move(drawn), 1e9);
}

}  // namespace dz::ui::testing
