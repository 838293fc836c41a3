/*
 * Decodes one frame with ZXing and translates the results into the project's own types, and packs
 * borrowed pixels into frames that own their bytes. One mapping, zxingFormat, serves both
 * directions: read uses it to tell ZXing what to look for, and symbologyOf searches it to name
 * what was found. An empty image travels as a null data pointer, which read answers with no codes.
 */
#include "platform/barcode/barcode_reader.h"

#include <algorithm>
#include <cstring>

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include "platform/barcode/zxing_format.h"

namespace dz::platform {

// ITF-14 has only the general ITF format to map to, so read must check the length itself. A value
// outside the enum gives None.
ZXing::BarcodeFormat zxingFormat(BarcodeSymbology symbology) {
  switch (symbology) {
    case BarcodeSymbology::ean8: return ZXing::BarcodeFormat::EAN8;
    case BarcodeSymbology::ean13: return ZXing::BarcodeFormat::EAN13;
    case BarcodeSymbology::upcE: return ZXing::BarcodeFormat::UPCE;
    case BarcodeSymbology::code39: return ZXing::BarcodeFormat::Code39;
    case BarcodeSymbology::code93: return ZXing::BarcodeFormat::Code93;
    case BarcodeSymbology::code128: return ZXing::BarcodeFormat::Code128;
    case BarcodeSymbology::itf14: return ZXing::BarcodeFormat::ITF;
    case BarcodeSymbology::qr: return ZXing::BarcodeFormat::QRCode;
    case BarcodeSymbology::dataMatrix: return ZXing::BarcodeFormat::DataMatrix;
  }
  return ZXing::BarcodeFormat::None;
}

namespace {

// Searches the forward mapping rather than keeping a second table, so the two directions cannot
// disagree. A format outside the list gives nullopt.
std::optional<BarcodeSymbology> symbologyOf(ZXing::BarcodeFormat format) {
  for (BarcodeSymbology symbology : barcodeSymbologies()) {
    if (zxingFormat(symbology) == format) return symbology;
  }
  return std::nullopt;
}

ZXing::ImageFormat zxingLayout(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::lum: return ZXing::ImageFormat::Lum;
    case PixelLayout::rgbx: return ZXing::ImageFormat::RGBX;
    case PixelLayout::bgrx: return ZXing::ImageFormat::BGRX;
    case PixelLayout::xrgb: return ZXing::ImageFormat::XRGB;
    case PixelLayout::xbgr: return ZXing::ImageFormat::XBGR;
  }
  return ZXing::ImageFormat::None;
}

// An explicit positive stride wins over the layout: lum with pixelStride 2 takes 2 bytes, with 0
// it takes 1.
int bytesPerPixel(const FrameView& view) {
  if (view.pixelStride > 0) return view.pixelStride;
  return view.layout == PixelLayout::lum ? 1 : 4;
}

}  // namespace

// Row padding is dropped but pixelStride is kept, so bytes between interleaved samples are copied
// too. A lum image 1280 wide with rows 1300 apart ends up with rowStride 1280.
Frame Frame::copyOf(const FrameView& view) {
  Frame frame;
  frame.width = view.width;
  frame.height = view.height;
  frame.layout = view.layout;
  frame.pixelStride = view.pixelStride;
  // Leaves bytes empty, which view() reports as null data.
  if (view.data == nullptr || view.width <= 0 || view.height <= 0) return frame;
  // Widened before multiplying, so a large width does not overflow int.
  const auto rowBytes = static_cast<std::size_t>(view.width) * bytesPerPixel(view);
  frame.rowStride = static_cast<int>(rowBytes);
  frame.bytes.resize(rowBytes * static_cast<std::size_t>(view.height));
  for (int row = 0; row < view.height; ++row) {
    std::memcpy(frame.bytes.data() + rowBytes * row,
                view.data + static_cast<std::ptrdiff_t>(view.rowStride) * row, rowBytes);
  }
  return frame;
}

// The result points into this frame's bytes and is valid only while they live and are not resized.
FrameView Frame::view() const {
  return {bytes.empty() ? nullptr : bytes.data(), width, height, rowStride, layout, pixelStride};
}


std::vector<DecodedBarcode> BarcodeReader::read(const FrameView& frame) const {
  std::vector<DecodedBarcode> codes;
  if (frame.data == nullptr || frame.width <= 0 || frame.height <= 0) return codes;

  ZXing::BarcodeFormats formats;
  for (BarcodeSymbology symbology : barcodeSymbologies()) formats |= zxingFormat(symbology);
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  // One code per frame, as the camera reader recognises one item at a time. Reading several
  // also trips an assertion of ZXing 1.4 (Debian's build keeps them) when it compares linear
  // results found on more than one line.
  hints.setMaxNumberOfSymbols(1);

  const ZXing::ImageView image(frame.data, frame.width, frame.height, zxingLayout(frame.layout),
                               frame.rowStride, frame.pixelStride);
  for (const ZXing::Result& result : ZXing::ReadBarcodes(image, hints)) {
    if (!result.isValid()) continue;
    const auto symbology = symbologyOf(result.format());
    if (!symbology) continue;
    std::string text = result.text();
    // ZXing reports ITF of other lengths as well: "123456" has 6 characters and is dropped,
    // "00012345678905" has 14 and is kept.
    if (*symbology == BarcodeSymbology::itf14 && text.size() != 14) continue;
    DecodedBarcode code{*symbology, std::nullopt};
    // Binary content still yields an entry, with its symbology but no text.
    if (result.contentType() != ZXing::ContentType::Binary) code.text = std::move(text);
    codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace dz::platform
