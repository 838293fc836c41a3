#include "printing/a4_page_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include <QFontMetricsF>

#include "printing/amount_text.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_view.h"
#include "printing/text_block.h"

namespace dz::printing {
namespace {

// Sizes below are in points; `pt` turns them into layout units.
constexpr double pt(double points) { return points * kA4LayoutScale; }

constexpr double kPadding = 36;
constexpr double kPageSpacing = 10;
constexpr double kDefaultSpacing = 8;  // between the items of a row that gives none
constexpr double kA4LogoMaxWidth = 120;
constexpr double kA4LogoMaxHeight = 56;
constexpr double kTotalsMaxWidth = 280;

QFont sans(double size, QFont::Weight weight = QFont::Normal) {
  return receiptFont(ReceiptTypeface::sans, static_cast<int>(std::lround(pt(size))), weight);
}

QFont mono(double size, QFont::Weight weight = QFont::Normal) {
  return receiptFont(ReceiptTypeface::mono, static_cast<int>(std::lround(pt(size))), weight);
}

// A piece of a text made of several fonts, such as "صفحة " + "1" + " من " + "2".
struct Segment {
  QString text;
  QFont font;
  Qt::LayoutDirection direction;
  QColor color;
};

// Segments of one right-to-left line sharing a baseline, `gap` apart: measured, then placed from
// the right.
class InlineText {
 public:
  explicit InlineText(std::vector<Segment> segments, double gap = 0)
      : segments_(std::move(segments)), gap_(gap) {
    for (const Segment& segment : segments_) {
      const QFontMetricsF metrics(segment.font);
      ascent_ = std::max(ascent_, metrics.ascent());
      descent_ = std::max(descent_, metrics.descent());
      width_ += metrics.horizontalAdvance(segment.text);
    }
    if (!segments_.empty()) width_ += gap_ * double(segments_.size() - 1);
  }

  double width() const { return width_; }
  double height() const { return ascent_ + descent_; }

  // Places the line with its right edge at `right` and its top at `top`. Spaces at either end
  // of a segment become gaps: logically leading ones to its right, trailing ones to its left.
  void place(DisplayList& list, double right, double top) const {
    double x = right;
    for (const Segment& segment : segments_) {
      const QFontMetricsF metrics(segment.font);
      const QString trimmed = segment.text.trimmed();
      const qsizetype leading = trimmed.isEmpty() ? 0 : segment.text.indexOf(trimmed);
      const qsizetype trailing = segment.text.size() - leading - trimmed.size();
      const double space = metrics.horizontalAdvance(QLatin1Char(' '));
      x -= space * double(leading);
      const double width = metrics.horizontalAdvance(trimmed);
      x -= width;
      if (!trimmed.isEmpty()) {
        const double y = top + ascent_ - metrics.ascent();
        list.items.push_back(TextRun{trimmed, segment.font, QRectF(x, y, width, metrics.height()),
                                     segment.direction, segment.color});
      }
      x -= space * double(trailing) + gap_;
    }
  }

 private:
  std::vector<Segment> segments_;
  double gap_;
  double ascent_ = 0;
  double descent_ = 0;
  double width_ = 0;
};

// `text` when it fits in `width`, else as much of it as fits followed by "…".
QString elided(const QString& text, const QFont& font, double width) {
  return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(width, 0.0));
}

// A text of at most `maxLines` lines within `width`; what does not fit ends in "…".
TextBlock limitedBlock(const QString& text, const QFont& font, QColor color, double width,
                       std::size_t maxLines) {
  TextBlock block(text, font, color, Qt::RightToLeft, width);
  if (block.lines().size() <= maxLines) return block;
  QString kept;
  for (std::size_t i = 0; i + 1 < maxLines; ++i) kept += block.lines()[i] + QLatin1Char('\n');
  QStringList rest;
  for (std::size_t i = maxLines - 1; i < block.lines().size(); ++i) rest << block.lines()[i];
  kept += QFontMetricsF(font).elidedText(rest.join(QLatin1Char(' ')), Qt::ElideRight, width);
  return TextBlock(kept, font, color, Qt::RightToLeft, width);
}

class A4Layout {
 public:
  A4Layout(const ReceiptA4PageView& page, const model::TenantSettings& settings)
      : page_(page), settings_(settings), left_(pt(kPadding)),
        right_(pt(kA4PageWidth - kPadding)), bottom_(pt(kA4PageHeight - kPadding)),
        y_(pt(kPadding)) {
    list_.size = QSizeF(pt(kA4PageWidth), pt(kA4PageHeight));
  }

  DisplayList build() {
    if (page_.isFirst) {
      child();
      header();
    }
    if (!page_.rows.empty()) {
      child();
      columnHeader();
      child();
      for (const ReceiptLine& line : page_.rows) row(line);
    }

    // The bottom of the page: the page footer sits at the bottom of the content area; on the
    // last page the totals and the note stand between two flexible spaces (at least 14 and at
    // least 0 high) that share the room left over equally.
    const InlineText pageFooterNumber = pageNumber();
    const TextBlock credit(QString::fromUtf8(kReceiptCreditArabic), sans(9), black(0.45),
                           Qt::RightToLeft,
                           std::max(1.0, width() - pageFooterNumber.width() - pt(10) -
                                             2 * pt(kDefaultSpacing)));
    const double footerHeight = std::max(credit.height(), pageFooterNumber.height());
    const double footerTop = bottom_ - footerHeight;
    if (page_.isLast) closingBlock(footerTop);
    credit.placeLeading(list_, QPointF(right_ - credit.width(),
                                       footerTop + (footerHeight - credit.height()) / 2));
    pageFooterNumber.place(list_, left_ + pageFooterNumber.width(),
                           footerTop + (footerHeight - pageFooterNumber.height()) / 2);
    return std::move(list_);
  }

 private:
  double width() const { return right_ - left_; }

  // The page stack puts 10 points between its children.
  void child() {
    if (hasChild_) y_ += pt(kPageSpacing);
    hasChild_ = true;
  }

  AmountParts amount(double value) const {
    return receiptAmountParts(value, settings_, page_.data.currency);
  }

  void rule(double left, double width, double height, double opacity) {
    list_.items.push_back(RuleRun{QRectF(left, y_, width, pt(height)), black(opacity)});
    y_ += pt(height);
  }

  void header() {
    const ReceiptData& data = page_.data;
    storeRow();
    y_ += pt(12);
    rule(left_, width(), 1, 0.85);
    y_ += pt(12);
    titleRow();
    y_ += pt(12);
    partiesRow(data);
  }

  // Store name, address and tax number at the right; the logo, when there is one, at the left
  // in a frame 120 × 56, fitted and centred in it.
  void storeRow() {
    const ReceiptData& data = page_.data;
    QSizeF logoFrame;
    if (data.logo && !data.logo->cgImage.isNull()) {
      const QImage& image = data.logo->cgImage;
      logoFrame = QSizeF(pt(kA4LogoMaxWidth), pt(kA4LogoMaxHeight));
      const double scale = std::min(logoFrame.width() / image.width(),
                                    logoFrame.height() / image.height());
      const QSizeF fitted(image.width() * scale, image.height() * scale);
      const QPointF topLeft(left_ + (logoFrame.width() - fitted.width()) / 2,
                            y_ + (logoFrame.height() - fitted.height()) / 2);
      list_.items.push_back(ImageRun{QRectF(topLeft, fitted), image});
    }
    const double blockWidth =
        logoFrame.isEmpty() ? width() : width() - logoFrame.width() - pt(14);

    double y = y_;
    bool first = true;
    auto next = [&] {
      if (!first) y += pt(3);
      first = false;
    };
    if (!data.workspaceName.empty()) {
      next();
      const TextBlock name(qs(data.workspaceName), sans(22, QFont::Bold), black(),
                           Qt::RightToLeft, blockWidth);
      name.placeLeading(list_, QPointF(right_ - name.width(), y));
      y += name.height();
    }
    if (data.businessAddress) {
      next();
      const TextBlock address(qs(*data.businessAddress), sans(11), black(0.6), Qt::RightToLeft,
                              blockWidth);
      address.placeLeading(list_, QPointF(right_ - address.width(), y));
      y += address.height();
    }
    if (data.taxNumber) {
      next();
      const QString label = QStringLiteral("الرقم الضريبي: ");
      const double room = blockWidth - QFontMetricsF(sans(11)).horizontalAdvance(label);
      const InlineText tax(
          {{label, sans(11), Qt::RightToLeft, black(0.6)},
           {elided(qs(*data.taxNumber), mono(11), room), mono(11), Qt::LeftToRight,
            black(0.6)}});
      tax.place(list_, right_, y);
      y += tax.height();
    }
    y_ = std::max(y, y_ + logoFrame.height());
  }

  // "فاتورة" and the order number at the right, the date at the left, on one baseline.
  void titleRow() {
    const ReceiptData& data = page_.data;
    struct Item {
      QString text;
      QFont font;
      QColor color;
      Qt::LayoutDirection direction;
    };
    std::vector<Item> rightItems{{QStringLiteral("فاتورة"), sans(17, QFont::Bold), black(),
                                  Qt::RightToLeft}};
    if (data.orderNumber) {
      rightItems.push_back(
          {qs(*data.orderNumber), mono(13, QFont::DemiBold), black(0.7), Qt::LeftToRight});
    }
    const Item date{qs(data.dateText), sans(12), black(0.7), Qt::LeftToRight};

    double ascent = 0;
    double descent = 0;
    auto measure = [&](const Item& item) {
      const QFontMetricsF metrics(item.font);
      ascent = std::max(ascent, metrics.ascent());
      descent = std::max(descent, metrics.descent());
    };
    for (const Item& item : rightItems) measure(item);
    measure(date);

    auto placeAt = [&](const Item& item, double x) {
      const QFontMetricsF metrics(item.font);
      const double advance = metrics.horizontalAdvance(item.text);
      list_.items.push_back(TextRun{item.text, item.font,
                                    QRectF(x, y_ + ascent - metrics.ascent(), advance,
                                           metrics.height()),
                                    item.direction, item.color});
      return advance;
    };
    // The title and the number keep to the width (the number is shortened when it alone is too
    // long); the date moves to a line of its own when it would meet them.
    const double titleWidth = QFontMetricsF(rightItems.front().font)
                                  .horizontalAdvance(rightItems.front().text);
    if (rightItems.size() > 1) {
      Item& number = rightItems[1];
      number.text = elided(number.text, number.font, width() - titleWidth - pt(10));
    }
    double rightWidth = 0;
    for (const Item& item : rightItems) {
      rightWidth += QFontMetricsF(item.font).horizontalAdvance(item.text) + pt(10);
    }
    Item shownDate = date;
    shownDate.text = elided(date.text, date.font, width());
    const double dateWidth = QFontMetricsF(date.font).horizontalAdvance(shownDate.text);
    const bool dateBelow = rightWidth + dateWidth > width();

    double x = right_;
    for (const Item& item : rightItems) {
      x -= QFontMetricsF(item.font).horizontalAdvance(item.text);
      placeAt(item, x);
      x -= pt(10);
    }
    if (dateBelow) {
      y_ += ascent + descent + pt(4);
      const QFontMetricsF metrics(date.font);
      ascent = metrics.ascent();
      descent = metrics.descent();
    }
    placeAt(shownDate, left_);
    y_ += ascent + descent;
  }

  // "العميل: " customer and "المندوب: " rep, right to left, 18 apart, centred on one another.
  // When the two do not fit side by side, each takes a line of its own, and a name longer than
  // the page's width is shortened with "…".
  void partiesRow(const ReceiptData& data) {
    struct Party {
      QString label;
      QString value;
    };
    std::vector<Party> parties;
    if (!data.shopName.empty()) parties.push_back({QStringLiteral("العميل: "), qs(data.shopName)});
    if (!data.repName.empty()) parties.push_back({QStringLiteral("المندوب: "), qs(data.repName)});
    const QFont labelFont = sans(11);
    const QFont valueFont = sans(12, QFont::Medium);
    auto line = [&](const Party& party, double room) {
      const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(party.label);
      return InlineText(std::vector<Segment>{
          {party.label, labelFont, Qt::RightToLeft, black(0.5)},
          {elided(party.value, valueFont, room - labelWidth), valueFont, Qt::RightToLeft,
           black()}});
    };

    std::vector<InlineText> texts;
    double together = 0;
    for (const Party& party : parties) {
      texts.push_back(line(party, width()));
      together += texts.back().width();
    }
    if (texts.size() > 1) together += pt(18) * double(texts.size() - 1);

    if (together <= width()) {
      double height = 0;
      for (const InlineText& text : texts) height = std::max(height, text.height());
      double x = right_;
      for (const InlineText& text : texts) {
        text.place(list_, x, y_ + (height - text.height()) / 2);
        x -= text.width() + pt(18);
      }
      y_ += height;
      return;
    }
    bool first = true;
    for (const InlineText& text : texts) {
      if (!first) y_ += pt(4);
      first = false;
      text.place(list_, right_, y_);
      y_ += text.height();
    }
  }

  // Column x ranges, from the right: name (what is left over), price, quantity, line total.
  double nameWidth() const {
    return width() - pt(page_.priceColumn + page_.qtyColumn + page_.totalColumn) - 3 * pt(10);
  }
  double priceLeft() const { return right_ - nameWidth() - pt(10) - pt(page_.priceColumn); }
  double qtyLeft() const { return priceLeft() - pt(10) - pt(page_.qtyColumn); }
  double totalLeft() const { return left_; }

  void columnHeader() {
    const QFont font = sans(11.5, QFont::DemiBold);
    const QColor colour = black(0.6);
    const TextBlock name(QStringLiteral("الصنف"), font, colour, Qt::RightToLeft, nameWidth());
    const TextBlock price(QStringLiteral("السعر"), font, colour, Qt::RightToLeft,
                          pt(page_.priceColumn));
    const TextBlock qty(QStringLiteral("الكمية"), font, colour, Qt::RightToLeft,
                        pt(page_.qtyColumn));
    const TextBlock total(QStringLiteral("الإجمالي"), font, colour, Qt::RightToLeft,
                          pt(page_.totalColumn));
    const double height = std::max({name.height(), price.height(), qty.height(), total.height()});
    auto centred = [&](const TextBlock& block) { return y_ + (height - block.height()) / 2; };
    name.placeLeading(list_, QPointF(right_ - name.width(), centred(name)));
    // Trailing-aligned in their frames: against the frame's left edge.
    price.place(list_, QPointF(priceLeft(), centred(price)), Qt::AlignRight);
    qty.place(list_, QPointF(qtyLeft(), centred(qty)), Qt::AlignRight);
    total.place(list_, QPointF(totalLeft(), centred(total)), Qt::AlignRight);
    y_ += height + pt(6);
    rule(left_, width(), 1, 0.85);
  }

  void row(const ReceiptLine& line) {
    y_ += pt(5);
    const double nameRoom = std::max(1.0, nameWidth());
    const TextBlock name = limitedBlock(qs(line.name), sans(13, QFont::DemiBold), black(),
                                        nameRoom, 2);
    name.placeLeading(list_, QPointF(right_ - name.width(), y_));
    double nameHeight = name.height();
    if (!line.pack.empty()) {
      const QFont font = sans(10.5);
      const QString pack =
          QFontMetricsF(font).elidedText(qs(line.pack), Qt::ElideRight, nameRoom);
      const TextBlock block(pack, font, black(0.55), Qt::RightToLeft);
      block.placeLeading(list_, QPointF(right_ - block.width(), y_ + nameHeight + pt(2)));
      nameHeight += pt(2) + block.height();
    }
    // Each figure keeps to its column whole: the currency under the number when the two do not
    // fit side by side, a smaller size when the number alone does not fit. The quantity is a
    // number without a currency, brought down in size the same way (never broken across lines:
    // "123456" over "7" would read as another quantity).
    const AmountText price(amount(line.unitPrice), mono(12), black(), pt(page_.priceColumn));
    const AmountText qty(AmountParts{QString::number(line.qty), QString(), Qt::LeftToRight},
                         mono(12), black(), pt(page_.qtyColumn));
    const AmountText total(amount(line.lineTotal), mono(12.5, QFont::DemiBold), black(),
                           pt(page_.totalColumn));
    price.place(list_, QPointF(priceLeft(), y_));
    qty.place(list_, QPointF(qtyLeft(), y_));
    total.place(list_, QPointF(totalLeft(), y_));
    y_ += std::max({nameHeight, price.height(), qty.height(), total.height()});

    if (showsAboveZero(line.discount, settings_)) {
      y_ += pt(3);
      // The label at the right, the amount 8 points to its left, on one baseline.
      const QFont labelFont = sans(10.5);
      const QFont amountFont = mono(10.5);
      const TextBlock label(QStringLiteral("خصم"), labelFont, black(0.55), Qt::RightToLeft);
      const AmountText value(amount(-line.discount), amountFont, black(0.55),
                             width() - label.width() - pt(8));
      const QFontMetricsF labelMetrics(labelFont);
      const QFontMetricsF amountMetrics(value.font());
      const double ascent = std::max(labelMetrics.ascent(), amountMetrics.ascent());
      label.placeLeading(list_, QPointF(right_ - label.width(), y_ + ascent - labelMetrics.ascent()));
      value.place(list_, QPointF(right_ - label.width() - pt(8) - value.width(),
                                 y_ + ascent - amountMetrics.ascent()));
      y_ += std::max(ascent + labelMetrics.descent(),
                     ascent - amountMetrics.ascent() + value.height());
    }
    y_ += pt(3);
    rule(left_, width(), 0.5, 0.15);
    y_ += pt(5);
  }

  // Totals at the left edge of the paper, at most 280 wide, then the footer note. `limit` is the
  // top of the page footer.
  void closingBlock(double limit) {
    const ReceiptData& data = page_.data;
    const double blockWidth = std::min(pt(kTotalsMaxWidth), width());
    struct TotalsRow {
      TextBlock label;
      AmountText value;
    };
    // The label keeps its words whole; an amount too wide for the rest of the block puts its
    // currency under its number, and comes down in size when it still does not fit.
    auto makeRow = [&](const char* label, double value, const QFont& font) {
      const QString labelString = QString::fromUtf8(label);
      const double amountRoom = blockWidth - widestWordWidth(labelString, font) - pt(12) -
                                2 * pt(kDefaultSpacing);
      AmountText amountText(amount(value), font, black(), amountRoom);
      TextBlock labelText(
          labelString, font, black(), Qt::RightToLeft,
          std::max(1.0, blockWidth - amountText.width() - pt(12) - 2 * pt(kDefaultSpacing)));
      return TotalsRow{std::move(labelText), std::move(amountText)};
    };
    std::vector<TotalsRow> rows;
    rows.push_back(makeRow("المجموع الفرعي", data.subtotal, sans(13)));
    if (showsAboveZero(data.discount, settings_)) {
      rows.push_back(makeRow("الخصم", -data.discount, sans(13)));
    }
    const TotalsRow total = makeRow("الإجمالي", data.total, sans(17, QFont::Bold));

    auto rowHeight = [](const TotalsRow& row) {
      return std::max(row.label.height(), row.value.height());
    };
    double totalsHeight = 0;
    for (const TotalsRow& row : rows) totalsHeight += rowHeight(row) + pt(6);
    totalsHeight += pt(1) + pt(6) + rowHeight(total);

    std::optional<TextBlock> note;
    if (data.footer && !data.footer->empty()) {
      note.emplace(qs(*data.footer), sans(12), black(0.7), Qt::RightToLeft, width());
    }
    const double noteHeight = note ? pt(8) + note->height() : 0;

    // Children from here: spacer (at least 14), totals, note, spacer (at least 0), page footer,
    // each 10 apart.
    child();
    const double spacings = pt(kPageSpacing) * (note ? 4 : 3);
    const double room = limit - y_ - totalsHeight - noteHeight - spacings;
    const double firstSpacer = std::max(pt(14), room / 2);
    y_ += firstSpacer + pt(kPageSpacing);

    const double blockLeft = left_;
    const double blockRight = left_ + blockWidth;
    auto placeRow = [&](const TotalsRow& row) {
      const double height = rowHeight(row);
      row.label.placeLeading(
          list_, QPointF(blockRight - row.label.width(), y_ + (height - row.label.height()) / 2));
      row.value.place(list_, QPointF(blockLeft, y_ + (height - row.value.height()) / 2));
      y_ += height + pt(6);
    };
    for (const TotalsRow& row : rows) placeRow(row);
    rule(blockLeft, blockWidth, 1, 0.85);
    y_ += pt(6);
    placeRow(total);
    y_ -= pt(6);

    if (note) {
      y_ += pt(kPageSpacing) + pt(8);
      note->place(list_, QPointF(left_ + (width() - note->width()) / 2, y_), Qt::AlignHCenter);
      y_ += note->height();
    }
  }

  // "صفحة " i " من " n, the numbers in the monospaced face.
  InlineText pageNumber() const {
    const QColor colour = black(0.45);
    return InlineText({{QStringLiteral("صفحة "), sans(10), Qt::RightToLeft, colour},
                       {QString::number(page_.pageIndex + 1), mono(10), Qt::LeftToRight, colour},
                       {QStringLiteral(" من "), sans(10), Qt::RightToLeft, colour},
                       {QString::number(page_.pageCount), mono(10), Qt::LeftToRight, colour}});
  }

  const ReceiptA4PageView& page_;
  const model::TenantSettings& settings_;
  const double left_;
  const double right_;
  const double bottom_;
  double y_;
  bool hasChild_ = false;
  DisplayList list_;
};

}  // namespace

DisplayList ReceiptA4PageView::layout(const model::TenantSettings& settings) const {
  return A4Layout(*this, settings).build();
}

}  // namespace dz::printing
