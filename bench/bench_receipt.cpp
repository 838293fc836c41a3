// A 40-line receipt from order to printer job: building the receipt from an order (with the
// store logo decoded and thresholded), laying it out, painting it 576 dots wide, rasterising
// it to one bit a dot and encoding the ESC/POS job. The plain baseline is rasterising the
// already painted image alone. After the runs the program prints the ratio whole / baseline of
// the mean time per receipt.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "model/domain_types.h"
#include "model/tenant_settings.h"
#include "model/unicode_text.h"
#include "printing/escpos_job.h"
#include "printing/raster.h"
#include "printing/receipt_builder.h"
#include "printing/receipt_view.h"
#include "printing/thermal_render.h"
#include "ratio_reporter.h"

namespace {

using namespace dz;

constexpr int kLines = 40;

struct Fixture {
  model::TenantSettings settings;
  model::TextMap<model::Product> products;
  model::Order order;
  std::vector<std::uint8_t> logo;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.settings.workspaceName = "متجر النور للمواد الغذائية";
    f.settings.receiptFooter = "شكراً لتعاملكم معنا";
    for (int i = 0; i < kLines; ++i) {
      model::Product product;
      product.productId = "p" + std::to_string(i);
      product.name = "زيت دوار الشمس النخيل " + std::to_string(i);
      product.pack = "كرتون ١٢ × ١.٨ لتر";
      product.price = 10.25 + i;
      f.products.emplace(product.productId, product);
      model::OrderItem item;
      item.productId = product.productId;
      item.qty = 1 + i % 7;
      f.order.items.push_back(item);
    }
    f.order.discount = 12.5;
    f.order.createdAt = "2025-03-07T10:15:00Z";
    f.order.number = "ORD-1042";

    QImage logo(600, 300, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setPen(QPen(Qt::black, 30));
    painter.drawEllipse(QRect(40, 30, 520, 240));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    f.logo.assign(bytes.begin(), bytes.end());
    return f;
  }();
  return made;
}

printing::ReceiptData buildReceipt() {
  const Fixture& f = fixture();
  model::Shop shop;
  shop.name = "بقالة الأمل";
  return *printing::buildReceiptData(f.order, &shop, "سامي", f.settings, f.logo, f.products);
}

void BM_ReceiptWhole(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    const printing::ReceiptData receipt = buildReceipt();
    const auto bitmap =
        printing::renderReceiptBitmap(receipt, printing::kThermalReceiptWidth, f.settings);
    if (!bitmap) std::abort();
    printing::ByteBuffer job =
        printing::buildEscPosJob(bitmap->height, bitmap->bytesPerRow, bitmap->data, 4);
    benchmark::DoNotOptimize(job.data());
  }
}

void BM_ReceiptLayoutOnly(benchmark::State& state) {
  const Fixture& f = fixture();
  const printing::ReceiptView view{buildReceipt()};
  for (auto _ : state) {
    printing::DisplayList list = view.layout(printing::kThermalReceiptWidth, f.settings);
    benchmark::DoNotOptimize(list.items.data());
  }
}

void BM_ReceiptRasterizeOnly(benchmark::State& state) {
  const QImage image =
      printing::renderReceiptImage(buildReceipt(), printing::kThermalReceiptWidth, fixture().settings);
  if (image.isNull()) std::abort();
  state.counters["rows"] = image.height();
  for (auto _ : state) {
    printing::MonoBitmap bitmap = printing::rasterize1Bit(image, printing::kPrintThreshold);
    benchmark::DoNotOptimize(bitmap.data.data());
  }
}

BENCHMARK(BM_ReceiptWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptLayoutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptRasterizeOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Text is measured and drawn with the bundled fonts, which needs a GUI application; the
  // offscreen platform serves when there is no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Making the order and the logo file is not part of any measurement.
  const auto prepare = [] { fixture(); };
  return dz::bench::runBenchmarks(
      argc, argv,
      [](const dz::bench::RatioReporter& reporter) {
        reporter.printRatio("whole receipt / rasterising alone, time per receipt",
                            "BM_ReceiptWhole", "whole", "BM_ReceiptRasterizeOnly", "rasterise");
      },
      prepare);
}
