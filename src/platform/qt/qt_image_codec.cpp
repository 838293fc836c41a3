/*
 * Decodes image bytes into a bitmap no larger than the caller's bound, and encodes such bitmaps as
 * JPEG at a given size. Each image handed out wraps a QImage, which encodeJpeg and toQImage
 * recover by dynamic_cast, so they accept only images made here. Undecodable bytes or a foreign
 * image give an empty result, not an exception.
 */
#include "platform/qt/qt_image_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace dz::platform {

namespace {

class QtImage final : public Image {
 public:
  explicit QtImage(QImage image) : image_(std::move(image)) {}
  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  std::size_t byteCount() const override { return static_cast<std::size_t>(image_.sizeInBytes()); }
  const QImage& image() const { return image_; }

 private:
  QImage image_;
};

}  // namespace

std::shared_ptr<const Image> QtImageCodec::decode(std::string_view bytes, int maxPixelSize) const {
  if (bytes.empty() || maxPixelSize < 1) return nullptr;
  // Wraps the caller's bytes without copying them; the reader is done with them before decode
  // returns.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return nullptr;
  // Counted in double, since a claimed 50'000 by 50'000 overflows int. The limit allows 67'108'864
  // pixels: 8192 by 8192 just fits.
  const double pixels = static_cast<double>(size.width()) * size.height();
  if (pixels * 4 > static_cast<double>(kAllocationLimitBytes)) return nullptr;
  const int longest = std::max(size.width(), size.height());
  if (longest > maxPixelSize) {
    const double factor = static_cast<double>(maxPixelSize) / longest;
    // 4000 by 3000 with a bound of 1000 is read as 1000 by 750. The floor of 1 keeps a very thin
    // image from rounding to an empty side.
    reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * factor))),
                               std::max(1, static_cast<int>(std::lround(size.height() * factor)))));
  }
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  // The stored orientation may turn the picture after the scaled read; keep the bound.
  if (std::max(image.width(), image.height()) > maxPixelSize) {
    image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return std::make_shared<QtImage>(std::move(image));
}

std::optional<std::string> QtImageCodec::encodeJpeg(const Image& image, int width, int height,
                                                    double quality) const {
  const auto* source = dynamic_cast<const QtImage*>(&image);
  if (!source || width < 1 || height < 1) return std::nullopt;
  QImage target(width, height, QImage::Format_RGB32);
  // RGB32 has no alpha, so transparent parts of the source end up white.
  target.fill(Qt::white);
  {
    // The scope ends the painter before the writer reads the target.
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), source->image());
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // 0.85 becomes 85, and 1.5 is held to 100.
  writer.setQuality(std::clamp(static_cast<int>(std::lround(quality * 100)), 0, 100));
  if (!writer.write(target)) return std::nullopt;
  return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

std::shared_ptr<const Image> QtImageCodec::fromArgb(int width, int height,
                                                    const std::uint32_t* pixels) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    // pixels must hold width * height tightly packed values; widening y first keeps the offset
    // from overflowing int.
    std::memcpy(image.scanLine(y), pixels + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width) * 4);
  }
  return std::make_shared<QtImage>(std::move(image));
}

std::shared_ptr<const Image> QtImageCodec::fromQImage(QImage image) {
  if (image.isNull()) return nullptr;
  return std::make_shared<QtImage>(std::move(image));
}

QImage QtImageCodec::toQImage(const Image& image) {
  const auto* qt = dynamic_cast<const QtImage*>(&image);
  return qt ? qt->image() : QImage();
}

}  // namespace dz::platform
