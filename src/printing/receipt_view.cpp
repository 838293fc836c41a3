#include "printing/receipt_view.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "printing/amount_text.h"
#include "printing/layout_support.h"
#include "printing/receipt_fonts.h"
#include "printing/text_block.h"

namespace dz::printing {
namespace {

constexpr double kSidePadding = 28;
constexpr double kEndPadding = 24;
constexpr double kViewLogoMaxWidth = 360;
constexpr double kRuleHeight = 3;
constexpr double kAmountFrameMinWidth = 120;
constexpr double kDefaultRowSpacing = 8;  // between the items of a totals row

// Builds the column from top to bottom; `y` is the top of the next piece.
class ThermalLayout {
 public:
  ThermalLayout(const ReceiptData& data, double width, const model::TenantSettings& settings)
      : data_(data), settings_(settings), left_(kSidePadding),
        columnWidth_(std::max(0.0, width - 2 * kSidePadding)), y_(kEndPadding) {
    list_.size.setWidth(width);
  }

  DisplayList build() {
    if (data_.logo && !data_.logo->cgImage.isNull()) logo(data_.logo->cgImage);
    if (!data_.workspaceName.empty()) {
      centredText(qs(data_.workspaceName), sans(44, QFont::Bold));
    }
    if (!data_.shopName.empty()) {
      y_ += 8;
      centredText(qs(data_.shopName), sans(30, QFont::Bold));
    }
    y_ += 10;
    metaLine();
    rule(1.0, 18, 18);
    for (std::size_t i = 0; i < data_.lines.size(); ++i) {
      if (i > 0) y_ += 18;
      lineRow(data_.lines[i]);
    }
    rule(1.0, 18, 18);
    totalsRow("المجموع الفرعي", data_.subtotal, sans(25, QFont::Medium));
    if (showsAboveZero(data_.discount, settings_)) {
      y_ += 8;
      totalsRow("الخصم", -data_.discount, sans(25, QFont::Medium));
    }
    y_ += 12;
    totalsRow("الإجمالي", data_.total, sans(36, QFont::Bold));
    if (data_.footer) {
      y_ += 26;
      centredText(qs(*data_.footer), sans(25, QFont::Medium));
    }
    rule(0.45, 26, 0);
    y_ += 16;
    credit();
    list_.size.setHeight(y_ + kEndPadding);
    return std::move(list_);
  }

 private:
  static QFont sans(int size, QFont::Weight weight) {
    return receiptFont(ReceiptTypeface::sans, size, weight);
  }
  static QFont mono(int size, QFont::Weight weight) {
    return receiptFont(ReceiptTypeface::mono, size, weight);
  }

  AmountParts amount(double value) const {
    return receiptAmountParts(value, settings_, data_.currency);
  }

  double right() const { return left_ + columnWidth_; }

  // The logo fills a frame up to 360 wide, keeping its aspect ratio, centred.
  void logo(const QImage& image) {
    const double width = std::min(kViewLogoMaxWidth, columnWidth_);
    const double height = width * image.height() / image.width();
    list_.items.push_back(ImageRun{QRectF(left_ + (columnWidth_ - width) / 2, y_, width, height),
                                   image});
    y_ += height + 14;
  }

  // A text centred in the column, wrapped to its width.
  void centredText(const QString& text, const QFont& font,
                   Qt::LayoutDirection direction = Qt::RightToLeft, double opacity = 1.0) {
    const TextBlock block(text, font, black(opacity), direction, columnWidth_);
    block.placeLeading(list_, QPointF(left_ + (columnWidth_ - block.width()) / 2, y_));
    y_ += block.height();
  }

  void rule(double opacity, double above, double below) {
    y_ += above;
    list_.items.push_back(RuleRun{QRectF(left_, y_, columnWidth_, kRuleHeight), black(opacity)});
    y_ += kRuleHeight + below;
  }

  // Rep, "·" and date, 10 apart, centred in the column; the rep and the dot only with a rep.
  void metaLine() {
    const QFont font = sans(22, QFont::Medium);
    const TextBlock date(qs(data_.dateText), font, black(), Qt::LeftToRight);
    std::vector<TextBlock> items;  // right to left
    if (!data_.repName.empty()) {
      const TextBlock dot(QStringLiteral("\u00B7"), font, black(), Qt::RightToLeft);
      const double repRoom = columnWidth_ - date.width() - dot.width() - 20;
      items.emplace_back(qs(data_.repName), font, black(), Qt::RightToLeft, std::max(1.0, repRoom));
      items.push_back(dot);
    }
    items.push_back(date);

    double rowWidth = 0;
    double rowHeight = 0;
    for (const TextBlock& item : items) {
      rowWidth += item.width();
      rowHeight = std::max(rowHeight, item.height());
    }
    rowWidth += 10 * double(items.size() - 1);
    double x = left_ + (columnWidth_ + rowWidth) / 2;
    for (const TextBlock& item : items) {
      x -= item.width();
      item.placeLeading(list_, QPointF(x, y_ + (rowHeight - item.height()) / 2));
      x -= 10;
    }
    y_ += rowHeight;
  }

  // Label at the right, amount (left to right) at the left, with at least a 12-wide spacer
  // between them. The label keeps its words whole; an amount too wide for the rest puts its
  // currency under its number, and comes down in size when it still does not fit.
  void totalsRow(const char* label, double amountValue, const QFont& font) {
    const QString labelText = QString::fromUtf8(label);
    const double amountRoom =
        columnWidth_ - widestWordWidth(labelText, font) - 12 - 2 * kDefaultRowSpacing;
    const AmountText value(amount(amountValue), font, black(), amountRoom);
    const TextBlock name(labelText, font, black(), Qt::RightToLeft,
                         std::max(1.0, columnWidth_ - value.width() - 12 - 2 * kDefaultRowSpacing));
    const double height = std::max(name.height(), value.height());
    name.placeLeading(list_, QPointF(right() - name.width(), y_ + (height - name.height()) / 2));
    value.place(list_, QPointF(left_, y_ + (height - value.height()) / 2));
    y_ += height;
  }

  // The figures of a line row: the unit price over "× qty", and the line total in its frame.
  struct LineFigures {
    AmountText price;
    TextBlock qty;
    AmountText total;
    double totalFrame;  // at least 120 wide
    double priceWidth;  // of the price and the quantity under it

    // The figures side by side, 14 apart.
    double width() const { return totalFrame + 14 + priceWidth; }
  };

  // The figures with each amount at most `priceMax` and `totalMax` wide.
  LineFigures lineFigures(const ReceiptLine& line, double priceMax, double totalMax) const {
    AmountText price(amount(line.unitPrice), mono(22, QFont::Medium), black(), priceMax);
    TextBlock qty(QStringLiteral("\u00D7 ") + QString::number(line.qty), mono(22, QFont::Medium),
                  black(0.6), Qt::LeftToRight);
    AmountText total(amount(line.lineTotal), mono(26, QFont::Bold), black(), totalMax);
    const double totalFrame = std::max(kAmountFrameMinWidth, total.width());
    const double priceWidth = std::max(price.width(), qty.width());
    return LineFigures{std::move(price), std::move(qty), std::move(total), totalFrame, priceWidth};
  }

  // The figures fitted into `room`: currencies beside their numbers when that fits, else under
  // them; else, when `mayShrink`, each amount brought down in size to its share of the room, or
  // none.
  std::optional<LineFigures> fittedFigures(const ReceiptLine& line, double room,
                                           bool mayShrink) const {
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    LineFigures beside = lineFigures(line, kUnbounded, kUnbounded);
    if (beside.width() <= room) return beside;
    const double priceStacked =
        AmountText::stackedWidth(amount(line.unitPrice), mono(22, QFont::Medium));
    const double totalStacked =
        AmountText::stackedWidth(amount(line.lineTotal), mono(26, QFont::Bold));
    LineFigures stacked = lineFigures(line, priceStacked, totalStacked);
    if (stacked.width() <= room) return stacked;
    if (!mayShrink) return std::nullopt;
    const double shared = std::max(2.0, room - 14);
    const double totalShare = shared * totalStacked / (totalStacked + priceStacked);
    return lineFigures(line, std::max(1.0, shared - totalShare), std::max(1.0, totalShare));
  }

  // Name and pack at the right; unit price over "× qty", then the line total in a frame at
  // least 120 wide at the left; an optional discount sub-line under them. When the figures
  // leave the name too little room to break only between words (or under a quarter of the
  // column), the name and pack take the whole column and the figures go on the row under them.
  void lineRow(const ReceiptLine& line) {
    const QFont nameFont = sans(27, QFont::DemiBold);
    const QFont packFont = sans(20, QFont::Medium);
    const double nameLeast = std::min(
        columnWidth_, std::max({columnWidth_ / 4, widestWordWidth(qs(line.name), nameFont),
                                widestWordWidth(qs(line.pack), packFont)}));
    // Beside the name: the three 14-wide gaps and the 10-wide spacer.
    constexpr double kBesideName = 3 * 14 + 10;
    std::optional<LineFigures> beside =
        fittedFigures(line, columnWidth_ - kBesideName - nameLeast, false);
    const bool figuresBeside = beside.has_value();
    const LineFigures figures =
        figuresBeside ? std::move(*beside) : *fittedFigures(line, columnWidth_, true);
    const double nameRoom =
        figuresBeside ? columnWidth_ - figures.width() - kBesideName : columnWidth_;

    const TextBlock name(qs(line.name), nameFont, black(), Qt::RightToLeft, nameRoom);
    double nameHeight = name.height();
    name.placeLeading(list_, QPointF(right() - name.width(), y_));
    if (!line.pack.empty()) {
      const TextBlock pack(qs(line.pack), packFont, black(0.6), Qt::RightToLeft, nameRoom);
      pack.placeLeading(list_, QPointF(right() - pack.width(), y_ + nameHeight + 4));
      nameHeight += 4 + pack.height();
    }
    if (!figuresBeside) y_ += nameHeight + 6;

    const double priceLeft = left_ + figures.totalFrame + 14;
    figures.price.place(list_, QPointF(priceLeft, y_));
    figures.qty.placeLeading(list_, QPointF(priceLeft, y_ + figures.price.height() + 4));
    figures.total.place(list_, QPointF(left_, y_));
    const double figuresHeight =
        std::max(figures.price.height() + 4 + figures.qty.height(), figures.total.height());
    y_ += figuresBeside ? std::max(nameHeight, figuresHeight) : figuresHeight;

    if (showsAboveZero(line.discount, settings_)) {
      y_ += 6;
      const QFont amountFont = mono(22, QFont::Medium);
      const TextBlock label(QStringLiteral("خصم"), sans(22, QFont::Medium), black(0.6),
                            Qt::RightToLeft);
      const AmountText value(amount(-line.discount), amountFont, black(0.6),
                             columnWidth_ - label.width() - 2 * 14 - 10);
      const double height = std::max(value.height(), label.height());
      label.placeLeading(list_, QPointF(right() - label.width(), y_ + (height - label.height()) / 2));
      value.place(list_, QPointF(left_, y_ + (height - value.height()) / 2));
      y_ += height;
    }
  }

  // Two centred lines 6 apart, black at 75 %: the Latin one, then the Arabic one.
  void credit() {
    centredText(QString::fromUtf8(kReceiptCreditLatin), sans(19, QFont::Medium), Qt::LeftToRight,
                0.75);
    y_ += 6;
    centredText(QString::fromUtf8(kReceiptCreditArabic), sans(20, QFont::Medium),
                Qt::RightToLeft, 0.75);
  }

  const ReceiptData& data_;
  const model::TenantSettings& settings_;
  const double left_;
  const double columnWidth_;
  double y_;
  DisplayList list_;
};

}  // namespace

DisplayList ReceiptView::layout(double width, const model::TenantSettings& settings) const {
  return ThermalLayout(data, width, settings).build();
}

}  // namespace dz::printing
