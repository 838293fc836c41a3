#pragma once
// Helpers of the product editor's tests: pictures and picture files, a seeded product that has
// stock, and the product row as the database holds it.
#include <QImage>
#include <QQuickItem>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_image_codec.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

// A plain picture of that size, as a picker gives it.
inline std::shared_ptr<const platform::Image> pictureOf(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF3366AAu);
  return platform::QtImageCodec::fromArgb(width, height, pixels.data());
}

// Writes a PNG of that size with a gradient (so it does not compress to nothing).
inline void writePicture(const std::filesystem::path& file, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  }
  image.save(QString::fromStdString(file.string()), "PNG");
}

// The first synced product with stock somewhere; an empty row when there is none.
inline store::SyncedProduct productWithStock(state::AppState& app) {
  for (const auto& row : app.syncedProducts.get()) {
    const auto& availability = app.availabilityByProduct.get();
    const auto at = availability.find(row.id);
    if (at != availability.end() && at->second.totalQty > 0) return row;
  }
  return {};
}

// One column of the product's row (name, brand, abbr ...) as the database holds it; "" when
// there is no such row.
inline std::string storedColumn(state::testing::AppHarness& harness, const std::string& id,
                                const std::string& column) {
  const auto values = harness.texts("SELECT " + column +
                                    " FROM commerce_products WHERE id = '" + id + "'");
  return values.empty() ? std::string() : values.front();
}

inline bool productStored(state::testing::AppHarness& harness, const std::string& id) {
  return !harness.texts("SELECT id FROM commerce_products WHERE id = '" + id + "'").empty();
}

}  // namespace dz::ui::testing
