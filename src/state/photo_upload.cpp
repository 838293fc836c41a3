/*
 * Sends one JPEG as a multipart POST and folds the outcome into a PhotoUploadResult. uploadPhoto
 * settles the backend and token checks before it builds anything, then puts one boundary string
 * both in the Content-Type header and in multipartPhotoBody; the two must match or the receiver
 * cannot find the part. Nothing is kept between calls, so retrying and deleting files are left to
 * the caller.
 */
#include "state/photo_upload.h"

#include <chrono>
#include <exception>
#include <optional>

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "model/identifiers.h"

namespace dz::state {

namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

bool isSafeUploadId(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '_' || c == '-';
    if (!safe) return false;
  }
  return true;
}

std::string makeMultipartBoundary() { return "Boundary-" + model::uuidV7String(); }

std::string multipartPhotoBody(std::string_view boundary, std::string_view fileName,
                               std::string_view jpeg) {
  std::string body;
  // The fixed text comes to 98 bytes and the boundary appears twice, so 128 leaves room and the
  // photo is appended without a reallocation.
  body.reserve(jpeg.size() + 2 * boundary.size() + fileName.size() + 128);
  body.append("--").append(boundary).append(kCrLf);
  body.append("Content-Disposition: form-data; name=\"file\"; filename=\"")
      .append(fileName)
      .append("\"")
      .append(kCrLf);
  body.append("Content-Type: image/jpeg").append(kCrLf).append(kCrLf);
  body.append(jpeg);
  // The line break before the closing boundary belongs to the delimiter, not to the photo.
  body.append(kCrLf).append("--").append(boundary).append("--").append(kCrLf);
  return body;
}

boost::asio::awaitable<PhotoUploadResult> uploadPhoto(const services::PlatformAccess& access,
                                                      std::string url, std::string fileName,
                                                      std::string jpeg) {
  PhotoUploadResult result;
  if (!access.backendConfigured()) co_return result;
  auto token = co_await services::currentAccessToken(access);
  if (!token) co_return result;  // the file stays for the next pass

  const auto boundary = makeMultipartBoundary();
  engine::http::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.timeout = std::chrono::seconds(60);
  request.headers = {{"Authorization", "Bearer " + token->accessToken},
                     {"Content-Type", "multipart/form-data; boundary=" + boundary}};
  request.body = multipartPhotoBody(boundary, fileName, jpeg);
  try {
    auto exchange = co_await access.session->start(std::move(request));
    // Any HTTP status counts as answered, 404 and 500 included; the caller tells them apart by
    // `status`.
    result.kind = PhotoUploadResult::Kind::answered;
    result.status = exchange->response().status;
  } catch (...) {
    const auto error = std::current_exception();
    // A cancellation must travel on, or a cancelled task would carry on as if the transport had
    // failed.
    if (engine::isCancellation(error)) throw;
    result.kind = PhotoUploadResult::Kind::failed;
    result.error = engine::errorDescription(error);
  }
  co_return result;
}

}  // namespace dz::state
