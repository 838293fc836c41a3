#include "printing/thermal_render.h"

#include <filesystem>

#include <QBuffer>
#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include "printing/escpos_decoder.h"
#include "printing/escpos_job.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_fonts.h"
#include "printing/receipt_view.h"

namespace dz::printing {
namespace {

QByteArray logoPng() {
  // A black ring on a transparent square.
  QImage image(200, 120, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 14));
  painter.drawEllipse(QRect(20, 10, 160, 100));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(ThermalRaster, BundledFontsAreUsed) {
  ASSERT_TRUE(platform::qt::ensureBundledFonts());
  EXPECT_TRUE(platform::qt::ensureBundledFonts());  // later calls report the same outcome
  for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
    const QFontInfo sans(receiptFont(ReceiptTypeface::sans, 25, weight));
    EXPECT_EQ(sans.family(), kReceiptSansFamily);
    EXPECT_EQ(sans.weight(), weight);
    EXPECT_EQ(sans.pixelSize(), 25);
  }
  EXPECT_EQ(QFontInfo(receiptFont(ReceiptTypeface::mono, 22, QFont::Bold)).family(),
            kReceiptMonoFamily);
}

TEST(ThermalRaster, TestReceiptRendersRepeatablyAt576Dots) {
  model::TenantSettings settings;
  settings.workspaceName = "متجر النور للمواد الغذائية";
  const QByteArray logo = logoPng();
  const ReceiptData receipt = makeTestReceipt(
      settings, std::span(reinterpret_cast<const std::uint8_t*>(logo.data()), logo.size()));
  ASSERT_TRUE(receipt.logo.has_value());

  const std::optional<MonoBitmap> first = renderReceiptBitmap(receipt, kThermalReceiptWidth, settings);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->width, 576);
  EXPECT_EQ(first->bytesPerRow, 72);
  EXPECT_GT(first->height, 600);
  EXPECT_EQ(first->data.size(), std::size_t(first->height) * 72);
  EXPECT_EQ(renderReceiptBitmap(receipt, kThermalReceiptWidth, settings), first);

  // The 28-dot side margins stay clear (glyphs may overhang the column by a dot or two), and
  // the raster is the drawn image turned.
  const QImage drawn = renderReceiptImage(receipt, kThermalReceiptWidth, settings);
  EXPECT_EQ(drawn.size(), QSize(576, first->height));
  EXPECT_EQ(drawn.devicePixelRatio(), 1.0);
  const QImage upright = uprightImage(*first);
  EXPECT_EQ(upright.size(), drawn.size());
  // For a person to look at: the printout as it leaves the printer.
  const std::filesystem::path png =
      std::filesystem::path(DZ_PRINTING_TEST_OUTPUT_DIR) / "test_receipt_576.png";
  EXPECT_TRUE(upright.save(QString::fromStdString(png.string()), "PNG"));
  for (int y = 0; y < upright.height(); ++y) {
    const uchar* row = upright.constScanLine(y);
    for (int x = 0; x < 24; ++x) {
      ASSERT_EQ(row[x], 255) << x << "," << y;
      ASSERT_EQ(row[575 - x], 255) << 575 - x << "," << y;
    }
  }
  EXPECT_EQ(rasterize1Bit(drawn, kPrintThreshold), *first);

  // What the printer would get decodes back to the same rows.
  const ByteBuffer job = buildEscPosJob(first->height, first->bytesPerRow, first->data, 4);
  const EscPosDecodeResult decoded = decodeEscPosJob(job);
  ASSERT_EQ(decoded.status, EscPosDecodeResult::Status::complete);
  EXPECT_EQ(decoded.bitmap.data, first->data);

}

TEST(ThermalRaster, RenderingNeedsAWidth) {
  const ReceiptData receipt = makeTestReceipt(model::TenantSettings{}, {});
  EXPECT_EQ(renderReceiptBitmap(receipt, 0, model::TenantSettings{}), std::nullopt);
  EXPECT_TRUE(renderReceiptImage(receipt, -5, model::TenantSettings{}).isNull());
  // Narrower than the paddings: still an image, with nothing wrapped off the page.
  const std::optional<MonoBitmap> narrow = renderReceiptBitmap(receipt, 40, model::TenantSettings{});
  ASSERT_TRUE(narrow.has_value());
  EXPECT_EQ(narrow->width, 40);
}

}  // namespace
}  // namespace dz::printing
