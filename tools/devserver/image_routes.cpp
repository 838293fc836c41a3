// GET /api/commerce/products/<id>/image and GET /api/commerce/settings/logo: images behind a
// bearer token. A product whose photo was uploaded gets that photo, as uploaded; any other a
// small generated BMP whose colour follows its id. The logo is a fixed BMP. The fault families
// "product_image" and "logo" play not_found (404), server_error (500) and malformed_line (200
// with a body that is not an image).
#include <cstdint>
#include <functional>
#include <string>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;

const std::string kBmp = "image/bmp";
const std::string kJpeg = "image/jpeg";
const std::string kPlainText = "text/plain";
const std::string kNotAnImage = "this is not an image";

// Writes the lowest byte first whatever the byte order of the machine: 54 in 4 bytes becomes 36 00
// 00 00 in hexadecimal.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An uncompressed 24-bit BMP of one colour.
std::string solidBmp(int width, int height, std::uint32_t rgb) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes and gives 18 / 4 * 4
  // = 16; a width of 64 needs 192 and stays at 192.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string out = "BM";
  // The size of the whole file: 14 bytes of file header, 40 of info header, then the pixels. A 64
  // by 48 image has 192 * 48 = 9216 pixel bytes, so 9270 is written.
  putLittleEndian(out, 54 + pixelBytes, 4);
  putLittleEndian(out, 0, 4);
  // The offset of the pixels, which changes if anything is added to the headers.
  putLittleEndian(out, 54, 4);
  putLittleEndian(out, 40, 4);
  putLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  // A positive height means that rows are stored bottom up, which makes no difference to an image
  // of one colour.
  putLittleEndian(out, static_cast<std::uint32_t>(height), 4);
  putLittleEndian(out, 1, 2);
  putLittleEndian(out, 24, 2);
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, pixelBytes, 4);
  putLittleEndian(out, 2835, 4);
  putLittleEndian(out, 2835, 4);
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, 0, 4);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // BMP stores each pixel as blue, green, red, so the low byte of the 0xRRGGBB value goes
      // first.
      row += static_cast<char>(rgb & 0xFF);
      row += static_cast<char>((rgb >> 8) & 0xFF);
      row += static_cast<char>((rgb >> 16) & 0xFF);
    }
    row.resize(static_cast<std::size_t>(rowBytes), '\0');
    out += row;
  }
  return out;
}

// The family, image and type are held by value, so they live in the coroutine's frame after the
// route handler that built them has returned.
asio::awaitable<void> serveImage(DevServer& server, RouteContext& context,
                                 std::string family, std::string image,
                                 std::string type = kBmp) {
  // Checked before take(), so a request without a token does not use up a counted fault.
  if (!hasBearer(context)) co_return co_await context.respondJson(401, kUnauthorized);
  const auto fault = server.faults().take(family);
  if (fault == Fault::notFound) co_return co_await context.respondJson(404, kNotFound);
  if (fault == Fault::serverError) co_return co_await context.respondJson(500, kServerError);
  if (fault == Fault::malformedLine) co_return co_await context.respond(200, kPlainText, kNotAnImage);
  // A fault other than the three above also ends here: it has been counted, but the image is
  // served as usual.
  co_await context.respond(200, type, std::move(image));
}

asio::awaitable<void> productImage(DevServer& server, RouteContext& context) {
  const auto& path = context.path;
  // The route is registered by prefix, so other paths below it arrive here too and get 404. The
  // length check refuses an empty id and keeps the subtraction below from wrapping round when the
  // prefix and suffix overlap.
  if (!path.ends_with(kImageSuffix) ||
      path.size() <= kProductPrefix.size() + kImageSuffix.size()) {
    co_return co_await context.respondJson(404, kNotFound);
  }
  const auto id =
      path.substr(kProductPrefix.size(), path.size() - kProductPrefix.size() - kImageSuffix.size());
  auto uploaded = server.data().picture("product", id);
  if (uploaded) {
    co_return co_await serveImage(server, context, "product_image", std::move(*uploaded),
                                  kJpeg);
  }
  // The mask keeps 24 bits, one byte per colour channel. std::hash promises equal results only
  // within one run of the program, so the colour of an id may differ after a restart.
  const auto colour = static_cast<std::uint32_t>(std::hash<std::string>{}(id) & 0xFFFFFF);
  co_await serveImage(server, context, "product_image", solidBmp(64, 48, colour));
}

}  // namespace

void addImageRoutes(DevServer& server) {
  server.router().addPrefix("GET", kProductPrefix, [&server](RouteContext& context) {
    return productImage(server, context);
  });
  server.router().add("GET", "/api/commerce/settings/logo", [&server](RouteContext& context) {
    return serveImage(server, context, "logo", solidBmp(120, 40, 0x202020));
  });
}

}  // namespace dz::devserver
