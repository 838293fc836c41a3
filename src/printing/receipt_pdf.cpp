#include "printing/receipt_pdf.h"

#include <cmath>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/log.h"
#include "printing/a4_page_view.h"
#include "printing/paginate_receipt.h"
#include "printing/receipt_pdf_fixup.h"
#include "printing/receipt_view.h"

namespace dz::printing {
namespace {

void logFailure(const char* what) {
  platform::Log("dazoru.platform.commerce", "Printing").error(what);
}

// A document of `pageSize` points written into memory: one device unit is one point. `draw`
// paints the pages, calling `newPage` (false when the writer fails) before every page but the
// first, and appends to `marks` the right-to-left marks of each page it paints.
template <typename Draw>
std::optional<QByteArray> writePdf(QSizeF pageSize, Draw&& draw) {
  QByteArray bytes;
  std::vector<std::vector<RightToLeftMark>> marks;
  {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    // QPageSize keeps whole points; finishQtPdf writes the exact size afterwards.
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&writer)) {
      logFailure("receipt PDF: the PDF writer could not be started");
      return std::nullopt;
    }
    draw(painter, [&writer] { return writer.newPage(); }, marks);
    if (!painter.end()) return std::nullopt;
  }
  std::optional<QByteArray> finished = finishQtPdf(bytes, pageSize, marks);
  if (!finished) logFailure("receipt PDF: the written document could not be finished");
  return finished;
}

// A laid-out page on white, scaled by `scale` from layout units to points, and its right-to-left
// marks appended to `marks`. Images are stored losslessly: a black-and-white logo would blur as
// a JPEG.
void paintPage(QPainter& painter, const DisplayList& list, double scale,
               std::vector<std::vector<RightToLeftMark>>& marks) {
  marks.push_back(rightToLeftMarks(list, scale));
  painter.save();
  painter.setRenderHint(QPainter::LosslessImageRendering);
  painter.scale(scale, scale);
  painter.fillRect(QRectF(QPointF(0, 0), list.size), Qt::white);
  paintDisplayList(painter, list);
  painter.restore();
}

}  // namespace

std::optional<QByteArray> makeThermalReceiptPDF(const ReceiptData& data,
                                                const model::TenantSettings& settings) {
  const DisplayList list = ReceiptView{data}.layout(kThermalReceiptWidth, settings);
  const double width = list.size.width();
  const double height = list.size.height();
  if (!(width > 0 && height > 0)) return std::nullopt;
  const double scale = kThermalPdfPageWidth / width;
  const QSizeF page(kThermalPdfPageWidth, std::round(height * scale));
  return writePdf(page, [&](QPainter& painter, auto&&, auto& marks) {
    paintPage(painter, list, scale, marks);
  });
}

std::optional<QByteArray> makeA4ReceiptPDF(const ReceiptData& data,
                                           const model::TenantSettings& settings) {
  const std::vector<std::vector<ReceiptLine>> pages = paginateReceipt(data.lines);
  const int count = static_cast<int>(pages.size());
  return writePdf(QSizeF(kA4PageWidth, kA4PageHeight), [&](QPainter& painter, auto&& newPage,
                                                           auto& marks) {
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
      const ReceiptA4PageView view{data,      pages[std::size_t(i)], i == 0,        i == count - 1,
                                   i,         count,                 kA4PriceColumn, kA4QtyColumn,
                                   kA4TotalColumn};
      const DisplayList list = view.layout(settings);
      const double width = list.size.width();
      if (!(width > 0 && list.size.height() > 0)) continue;
      if (drawn && !newPage()) return;
      paintPage(painter, list, kA4PageWidth / width, marks);
      drawn = true;
    }
  });
}

}  // namespace dz::printing
