/*
 * Checks the receipt producers and the logo thresholding they rely on. The fixture holds tenant
 * settings and a small product index, and its tests vary one input at a time, then read the
 * finished receipt. Snapshot tests need no settings and use a plain TEST. The logo tests call
 * makeThresholdedLogo directly with images encoded in memory, so sizes, pixel values and decoding
 * failures are checked without files on disk.
 */
#include "printing/receipt_builder.h"

#include <cmath>
#include <limits>
#include <set>

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "model/day_text.h"
#include "printing/thresholded_logo.h"

namespace dz::printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes into memory through a QBuffer that writes to the byte array. The save is checked with
// EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one.
Bytes encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return Bytes(bytes.begin(), bytes.end());
}

// RGB32 has no alpha, so the logo's size can be tested without transparency playing a part.
Bytes pngOfSize(int width, int height, QColor colour = Qt::black) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return encode(image, "PNG");
}

model::Product product(std::string id, std::string name, std::string pack, double price) {
  model::Product p;
  p.productId = std::move(id);
  p.name = std::move(name);
  p.pack = std::move(pack);
  p.price = price;
  return p;
}

// Leaving out the price stores nullopt, which sends buildReceiptData to the catalogue; passing 0
// would instead count as the item's own price.
model::OrderItem item(std::string productId, std::int64_t qty,
                      std::optional<double> unitPrice = std::nullopt) {
  model::OrderItem i;
  i.productId = std::move(productId);
  i.qty = qty;
  i.unitPrice = unitPrice;
  return i;
}

// gtest constructs a new fixture object for each test, so a test may change the settings freely
// without affecting the others.
class ReceiptBuilder : public ::testing::Test {
 protected:
  // Dereferences the result unchecked, so it suits orders that buildReceiptData accepts: readable,
  // with a discount present. The tests that pass {} rely on a default order meeting both
  // conditions.
  ReceiptData build(const model::Order& order, const model::Shop* shop = nullptr,
                    std::span<const std::uint8_t> logo = {}) {
    return *buildReceiptData(order, shop, "سامي", settings, logo, products);
  }

  model::TenantSettings settings;
  model::TextMap<model::Product> products{
      {"oil", product("oil", "زيت", "كرتون ١٢ × ١.٨ لتر", 15)},
      {"rice", product("rice", "أرز", "", 12.5)},
  };
};

TEST_F(ReceiptBuilder, RowsTakeTheItemPriceThenTheCatalogueThenZero) {
  model::Order order;
  // One item for each price source: its own 14.0 over the catalogue's 15, the catalogue's 12.5,
  // and 0 for an id that is not in the index. The second rice item has its own price and must
  // remain a separate line, not be merged with the first.
  order.items = {item("oil", 2, 14.0), item("rice", 3), item("gone", 4), item("rice", 3, 2.5)};
  const ReceiptData receipt = build(order);

  ASSERT_EQ(receipt.lines.size(), 4u);
  struct Expected {
    const char* name;
    const char* pack;
    double unitPrice;
    std::int64_t qty;
    double lineTotal;
  };
  const Expected expected[] = {{"زيت", "كرتون ١٢ × ١.٨ لتر", 14.0, 2, 28.0},
                               {"أرز", "", 12.5, 3, 37.5},
                               {"gone", "", 0, 4, 0},
                               {"أرز", "", 2.5, 3, 7.5}};
  // A set drops duplicates, so four entries at the end prove four different ids, including those
  // of the two rice lines.
  std::set<model::Uuid> ids;
  for (std::size_t i = 0; i < 4; ++i) {
    const ReceiptLine& line = receipt.lines[i];
    EXPECT_EQ(line.name, expected[i].name) << i;
    EXPECT_EQ(line.pack, expected[i].pack) << i;
    EXPECT_EQ(line.unitPrice, expected[i].unitPrice) << i;
    EXPECT_EQ(line.qty, expected[i].qty) << i;
    EXPECT_EQ(line.lineTotal, expected[i].lineTotal) << i;
    EXPECT_EQ(line.discount, 0) << i;
    ids.insert(line.id);
  }
  EXPECT_EQ(ids.size(), 4u);
  // The sum is 73. These halves and whole numbers are exact in binary floating point, so equality
  // needs no tolerance.
  EXPECT_EQ(receipt.subtotal, 28.0 + 37.5 + 0 + 7.5);
  EXPECT_EQ(receipt.total, receipt.subtotal);
}

// Covers both ends of the clamp and the two special values. Two items at 25.0 give a subtotal of
// 50: −5 and NaN become 0, 80 and infinity become 50, and 10 passes unchanged for a total of 40. A
// discount of exactly 50 is the boundary and leaves 0.
TEST_F(ReceiptBuilder, OrderDiscountIsClampedToTheSubtotal) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<model::OrderItem> items;
    double orderDiscount;
    double subtotal, discount, total;
  };
  const Case cases[] = {
      {{}, 30, 0, 0, 0},                     // no items: nothing to take off
      {{}, -5, 0, 0, 0},
      {{item("oil", 2, 25.0)}, -5, 50, 0, 50},
      {{item("oil", 2, 25.0)}, nan, 50, 0, 50},
      {{item("oil", 2, 25.0)}, 80, 50, 50, 0},
      {{item("oil", 2, 25.0)}, inf, 50, 50, 0},
      {{item("oil", 2, 25.0)}, 10, 50, 10, 40},
      {{item("oil", 2, 25.0)}, 50, 50, 50, 0},
  };
  for (const Case& c : cases) {
    model::Order order;
    order.items = c.items;
    order.discount = c.orderDiscount;
    const ReceiptData receipt = build(order);
    EXPECT_EQ(receipt.subtotal, c.subtotal) << c.orderDiscount;
    EXPECT_EQ(receipt.discount, c.discount) << c.orderDiscount;
    EXPECT_EQ(receipt.total, c.total) << c.orderDiscount;
  }
}

// Trimming touches the ends alone: the double space inside the third text survives. A footer made
// of spaces, tabs and line breaks counts as none.
TEST_F(ReceiptBuilder, FooterIsTrimmedOrDefaulted) {
  const std::pair<const char*, const char*> cases[] = {
      {"", kDefaultReceiptFooter},
      {"  \n\t \r\n ", kDefaultReceiptFooter},
      {"  مع  الشكر \n", "مع  الشكر"},
      {"Thanks", "Thanks"},
  };
  for (const auto& [stored, shown] : cases) {
    settings.receiptFooter = stored;
    EXPECT_EQ(build({}).footer, std::optional<std::string>(shown)) << stored;
  }
}

// Separates the texts that are trimmed from those kept as stored. Workspace name and order number
// keep their outer spaces; tax number and address lose them, and an address of nothing but
// whitespace is absent.
TEST_F(ReceiptBuilder, SettingsTextsAndOrderNumber) {
  settings.workspaceName = "  متجر النور ";
  settings.currency = "JD";
  settings.taxNumber = "  123-45 \n";
  settings.businessAddress = " \n ";
  model::Order order;
  order.number = " ORD-7 ";
  const ReceiptData shown = build(order);
  EXPECT_EQ(shown.workspaceName, "  متجر النور ");  // exactly as stored
  EXPECT_EQ(shown.currency, "JD");
  EXPECT_EQ(shown.taxNumber, std::optional<std::string>("123-45"));
  EXPECT_EQ(shown.businessAddress, std::nullopt);
  EXPECT_EQ(shown.orderNumber, std::optional<std::string>(" ORD-7 "));  // not trimmed
  EXPECT_EQ(shown.repName, "سامي");
  EXPECT_EQ(shown.shopName, "");

  // The second half swaps the cases: the tax number is now blank and the address filled, so each
  // goes through both outcomes. A hidden name gives an empty string, while a missing order number
  // gives nullopt.
  settings.showReceiptName = false;
  settings.taxNumber = "   ";
  settings.businessAddress = " رام الله ";
  order.number = "";
  model::Shop shop;
  shop.name = "بقالة الأمل";
  const ReceiptData hidden = build(order, &shop);
  EXPECT_EQ(hidden.workspaceName, "");
  EXPECT_EQ(hidden.taxNumber, std::nullopt);
  EXPECT_EQ(hidden.businessAddress, std::optional<std::string>("رام الله"));
  EXPECT_EQ(hidden.orderNumber, std::nullopt);
  EXPECT_EQ(hidden.shopName, "بقالة الأمل");
}

// The order date is used while createdAt is empty, and is padded from 2025-3-7 to 2025-03-07. Once
// createdAt is set it wins, although the order date still names another day.
TEST_F(ReceiptBuilder, DateComesFromCreatedAtElseTheOrderDate) {
  model::Order order;
  order.date = "2025-3-7";
  EXPECT_EQ(build(order).dateText, "2025-03-07");
  // Noon UTC is the same day in every zone a device is likely to use.
  order.createdAt = "2025-02-10T12:00:00Z";
  EXPECT_EQ(build(order).dateText, "2025-02-10");
  // The same instant with a space for the T, fractional seconds and a numeric offset has to give
  // the same day.
  order.createdAt = "2025-02-10 12:00:00.250+00:00";
  EXPECT_EQ(build(order).dateText, "2025-02-10");
  // With both texts empty, normalizing the order date falls back to today.
  order.createdAt = "";
  order.date = "";
  EXPECT_EQ(build(order).dateText, model::todayDayString());
}

TEST_F(ReceiptBuilder, LogoFollowsTheSwitchAndTheBytes) {
  const Bytes logo = pngOfSize(1000, 500);
  // Starts like a PNG signature but breaks off, so the decoder has to reject it rather than find
  // no bytes at all.
  const Bytes garbage{0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(build({}).logo, std::nullopt);  // switch on, no bytes
  EXPECT_EQ(build({}, nullptr, garbage).logo, std::nullopt);
  const std::optional<ReceiptLogo> shown = build({}, nullptr, logo).logo;
  ASSERT_TRUE(shown.has_value());
  // The width is cut from 1000 to 360 and the height follows: 500 × 360 / 1000 = 180.
  EXPECT_EQ(shown->cgImage.size(), QSize(360, 180));
  EXPECT_EQ(shown->cgImage.format(), QImage::Format_Grayscale8);
  settings.showReceiptLogo = false;
  EXPECT_EQ(build({}, nullptr, logo).logo, std::nullopt);
}

TEST(ReceiptFromSnapshot, CopiesEveryFieldAndThresholdsTheLogoBytes) {
  state::ReceiptSnapshot snapshot;
  snapshot.workspaceName = "النور";
  snapshot.shopName = "بقالة";
  snapshot.repName = "سامي";
  snapshot.dateText = "2025-03-07";
  snapshot.currency = "EGP";
  // The line discount of 20 is deliberately not 0: lines built from an order carry none, so a copy
  // that dropped the field would show up here.
  const state::ReceiptSnapshotLine line{model::randomUuid(), "زيت", "كرتون", 12, 10, 120, 20};
  snapshot.lines = {line};
  snapshot.subtotal = 120;
  snapshot.discount = 27.5;
  snapshot.total = 92.5;
  snapshot.footer = kDefaultReceiptFooter;
  snapshot.orderNumber = "ORD-7";

  const ReceiptData receipt = receiptDataFromSnapshot(snapshot);
  EXPECT_EQ(receipt.workspaceName, "النور");
  EXPECT_EQ(receipt.shopName, "بقالة");
  EXPECT_EQ(receipt.repName, "سامي");
  EXPECT_EQ(receipt.dateText, "2025-03-07");
  EXPECT_EQ(receipt.currency, "EGP");
  ASSERT_EQ(receipt.lines.size(), 1u);
  EXPECT_EQ(receipt.lines[0].id, line.id);
  EXPECT_EQ(receipt.lines[0].name, "زيت");
  EXPECT_EQ(receipt.lines[0].pack, "كرتون");
  EXPECT_EQ(receipt.lines[0].unitPrice, 12);
  EXPECT_EQ(receipt.lines[0].qty, 10);
  EXPECT_EQ(receipt.lines[0].lineTotal, 120);
  EXPECT_EQ(receipt.lines[0].discount, 20);
  EXPECT_EQ(receipt.subtotal, 120);
  EXPECT_EQ(receipt.discount, 27.5);
  EXPECT_EQ(receipt.total, 92.5);
  EXPECT_EQ(receipt.footer, kDefaultReceiptFooter);
  EXPECT_EQ(receipt.orderNumber, "ORD-7");
  EXPECT_EQ(receipt.taxNumber, std::nullopt);
  EXPECT_EQ(receipt.businessAddress, std::nullopt);
  EXPECT_EQ(receipt.logo, std::nullopt);

  // Undecodable bytes must give a receipt without a logo, just as absent ones do.
  snapshot.logoBytes = std::string("\x89PNG\x01\x02\x03");
  EXPECT_EQ(receiptDataFromSnapshot(snapshot).logo, std::nullopt);
  const Bytes png = pngOfSize(1000, 500);
  // Built from a range because PNG data contains zero bytes, at which a C string would end.
  snapshot.logoBytes = std::string(png.begin(), png.end());
  const std::optional<ReceiptLogo> logo = receiptDataFromSnapshot(snapshot).logo;
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->cgImage.size(), QSize(360, 180));
  EXPECT_EQ(logo->cgImage.format(), QImage::Format_Grayscale8);
}

// The settings may change the name, currency and logo, but not the lines or amounts. An order
// number format is set to show that the test receipt still carries no number.
TEST_F(ReceiptBuilder, TestReceiptIsFixed) {
  settings.currency = "EGP";
  settings.workspaceName = "النور";
  settings.orderNumberFormat = "X-{N}";
  const Bytes logo = pngOfSize(100, 50);
  const ReceiptData receipt = makeTestReceipt(settings, logo);
  EXPECT_EQ(receipt.workspaceName, "النور");
  EXPECT_EQ(receipt.shopName, "صفحة تجريبية");
  EXPECT_EQ(receipt.repName, "\u2014");
  EXPECT_EQ(receipt.dateText, model::todayDayString());
  EXPECT_EQ(receipt.currency, "EGP");
  ASSERT_EQ(receipt.lines.size(), 2u);
  EXPECT_EQ(receipt.lines[0].name, "زيت دوار الشمس النخيل");
  EXPECT_EQ(receipt.lines[0].pack, "كرتون ١٢ × ١.٨ لتر");
  EXPECT_EQ(receipt.lines[0].lineTotal, 30.0);
  EXPECT_EQ(receipt.lines[1].name, "أرز بسمتي مزة فاخر");
  EXPECT_EQ(receipt.lines[1].pack, "كيس ٥ كغ");
  EXPECT_EQ(receipt.lines[1].unitPrice, 12.5);
  EXPECT_EQ(receipt.lines[1].qty, 1);
  EXPECT_NE(receipt.lines[0].id, receipt.lines[1].id);
  EXPECT_EQ(receipt.subtotal, 42.5);
  EXPECT_EQ(receipt.discount, 0);
  EXPECT_EQ(receipt.total, 42.5);
  EXPECT_EQ(receipt.footer, std::optional<std::string>("اختبار الطباعة"));
  ASSERT_TRUE(receipt.logo.has_value());
  // At 100 wide the logo is under the 360 limit, so it keeps its size.
  EXPECT_EQ(receipt.logo->cgImage.size(), QSize(100, 50));
  EXPECT_EQ(receipt.orderNumber, std::nullopt);
  EXPECT_EQ(receipt.taxNumber, std::nullopt);
  EXPECT_EQ(receipt.businessAddress, std::nullopt);

  // No bytes are passed here, so the logo is absent whatever its switch says.
  settings.showReceiptName = false;
  EXPECT_EQ(makeTestReceipt(settings, {}).workspaceName, "");
  EXPECT_EQ(makeTestReceipt(settings, {}).logo, std::nullopt);
}

// The scaled height is height × 360 / width, rounded and kept at 1 or more. For 361 × 3 that is
// 2.99, giving 3. The limit applies to the width alone: 1 × 700 stays as tall as it is.
TEST(ReceiptLogo, SizesKeepTheAspectRatioAndNeverEnlarge) {
  const std::pair<QSize, QSize> cases[] = {
      {{1000, 500}, {360, 180}}, {{100, 50}, {100, 50}}, {{2000, 1}, {360, 1}},
      {{720, 1}, {360, 1}},      // 0.5 rounds away from zero
      {{1000, 1}, {360, 1}},     // 0.36 rounds to 0, raised to 1
      {{361, 3}, {360, 3}},      {{1, 700}, {1, 700}}, {{360, 360}, {360, 360}},
  };
  for (const auto& [source, target] : cases) {
    const std::optional<QImage> logo =
        makeThresholdedLogo(pngOfSize(source.width(), source.height()), 360, 150);
    ASSERT_TRUE(logo.has_value()) << source.width() << "x" << source.height();
    EXPECT_EQ(logo->size(), target) << source.width() << "x" << source.height();
  }
}

// Four pixels are well under 360, so no scaling blends neighbours and each result belongs to one
// source pixel. By qGray's weights pure red is 255 × 11 / 32 = 87, below 150 and so black.
TEST(ReceiptLogo, ThresholdSplitsAt150AndTransparencyIsWhite) {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(150, 150, 150, 255));
  image.setPixel(1, 0, qRgba(149, 149, 149, 255));
  image.setPixel(2, 0, qRgba(0, 0, 0, 0));      // transparent
  image.setPixel(3, 0, qRgba(255, 0, 0, 255));  // red is dark grey
  // Both formats keep colour values exactly, which 149 and 150 need in order to stay on their own
  // sides of the threshold.
  for (const char* format : {"PNG", "BMP"}) {
    const std::optional<QImage> logo = makeThresholdedLogo(encode(image, format), 360, 150);
    ASSERT_TRUE(logo.has_value()) << format;
    ASSERT_EQ(logo->format(), QImage::Format_Grayscale8);
    const uchar* row = logo->constScanLine(0);
    EXPECT_EQ(row[0], 255) << format;
    EXPECT_EQ(row[1], 0) << format;
    EXPECT_EQ(row[2], format == std::string("PNG") ? 255 : 0) << format;  // BMP drops alpha
    EXPECT_EQ(row[3], 0) << format;
  }
}

// The first pass leaves only 0 and 255 at 360 wide, so a second one has nothing to scale and no
// value near 150 to move. This lets an already thresholded logo go through again unharmed.
TEST(ReceiptLogo, ThresholdingTwiceChangesNothing) {
  QImage photo(900, 300, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, (x + y) % 256));
  for (const char* format : {"PNG", "JPEG"}) {
    const std::optional<QImage> once = makeThresholdedLogo(encode(photo, format), 360, 150);
    ASSERT_TRUE(once.has_value()) << format;
    EXPECT_EQ(once->size(), QSize(360, 120));
    for (int y = 0; y < once->height(); ++y)
      for (int x = 0; x < once->width(); ++x) {
        const uchar value = once->constScanLine(y)[x];
        ASSERT_TRUE(value == 0 || value == 255) << format;
      }
    // Encoded as PNG even in the JPEG round, since lossy compression would alter pixels between
    // the passes.
    const std::optional<QImage> twice = makeThresholdedLogo(encode(*once, "PNG"), 360, 150);
    ASSERT_TRUE(twice.has_value()) << format;
    EXPECT_EQ(*twice, *once) << format;
  }
}

// Every kind of failure comes back as nullopt: no bytes, bytes that are no image, a file cut
// short, and a size too large to decode.
TEST(ReceiptLogo, UndecodableOrHugeImagesGiveNoLogo) {
  EXPECT_EQ(makeThresholdedLogo({}, 360, 150), std::nullopt);
  EXPECT_EQ(makeThresholdedLogo(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
                                360, 150),
            std::nullopt);
  const Bytes png = pngOfSize(20, 10);
  // A PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the size readable but
  // end before any pixel data.
  EXPECT_EQ(makeThresholdedLogo(Bytes(png.begin(), png.begin() + 40), 360, 150), std::nullopt);

  // A 24-bit BMP header announcing 30000 × 30000 pixels (several gigabytes decoded), without
  // its pixels: the reader's allocation limit refuses it before any pixel memory is taken.
  Bytes bmp(54, 0);
  // BMP fields are little-endian, so the low byte goes first: 30000 is 0x7530 and is stored as
  // 0x30, 0x75, 0, 0.
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54);       // file size (as written; the reader does not need the pixels yet)
  put32(10, 54);      // offset of the pixels
  put32(14, 40);      // info header size
  // At 3 bytes a pixel a row takes 90000 bytes, and 30000 rows come to 2.7 billion.
  put32(18, 30000);   // width
  put32(22, 30000);   // height
  // This and the next field are 16 bits wide; their high bytes are already 0 from the fill.
  bmp[26] = 1;        // planes
  bmp[28] = 24;       // bits per pixel
  EXPECT_EQ(makeThresholdedLogo(bmp, 360, 150), std::nullopt);
}

}  // namespace
}  // namespace dz::printing
