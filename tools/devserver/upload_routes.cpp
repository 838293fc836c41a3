// Uploads from the device, behind a bearer token:
//   POST /api/commerce/payments/<id>/check  a cheque photo (multipart, one part "file"); 200
//   POST /api/commerce/products/<id>/image  a product photo; 404 while the product row is not in
//                                           the data set (not synced up yet), 200 otherwise
//   GET  /api/commerce/payments/<id>/check  the cheque photo uploaded last; 404 when none was
//   POST /api/apps/error-reports            a sync-failure report (a JSON object); 204
// Each photo is kept in the data set's file, the last upload of a row replacing the one before.
// A product photo gives the product a new image_path, which the sync stream sends every device,
// and is served at the product's image path (image_routes.cpp).
// A malformed upload or report answers 400. The fault families "cheque_upload",
// "product_image_upload" and "error_report" play not_found (404), server_error (500) and
// unauthorized_json (401).
#include <nlohmann/json.hpp>

#include <string>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;

const std::string kBadUpload = R"({"error":"expected multipart/form-data with one part \"file\""})";
const std::string kBadReport = R"({"error":"expected a JSON report"})";
const std::string kPaymentPrefix = "/api/commerce/payments/";
const std::string kChequeSuffix = "/check";
const std::string kBoundaryPrefix = "multipart/form-data; boundary=";

// The id between `prefix` and `suffix` of the path, or "" when the path has another shape.
std::string idBetween(const std::string& path, const std::string& prefix,
                      const std::string& suffix) {
  if (!path.starts_with(prefix) || !path.ends_with(suffix) ||
      path.size() <= prefix.size() + suffix.size()) {
    return {};
  }
  return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

// One form part named "file" between the opening and the closing boundary.
bool isPhotoUpload(const RouteContext& context) {
  const auto type = context.header("Content-Type");
  if (!type || !type->starts_with(kBoundaryPrefix)) return false;
  const auto boundary = type->substr(kBoundaryPrefix.size());
  const auto& body = context.request.body();
  return !boundary.empty() && body.starts_with("--" + boundary + "\r\n") &&
         body.ends_with("\r\n--" + boundary + "--\r\n") &&
         body.find("Content-Disposition: form-data; name=\"file\"; filename=\"") !=
             std::string::npos;
}

// The bytes of the form part of a well-formed photo upload (isPhotoUpload).
std::string uploadedFile(const RouteContext& context) {
  const auto boundary = context.header("Content-Type")->substr(kBoundaryPrefix.size());
  const auto& body = context.request.body();
  const auto disposition = body.find("Content-Disposition: form-data; name=\"file\"");
  const auto start = body.find("\r\n\r\n", disposition);
  const auto end = body.size() - ("\r\n--" + boundary + "--\r\n").size();
  if (start == std::string::npos || start + 4 > end) return {};
  return body.substr(start + 4, end - start - 4);
}

// Answers the fault armed for the family, if any; true when it did.
asio::awaitable<bool> playFault(DevServer& server, RouteContext& context, std::string family) {
  const auto fault = server.faults().take(family);
  if (fault == Fault::notFound) {
    co_await context.respondJson(404, kNotFound);
  } else if (fault == Fault::serverError) {
    co_await context.respondJson(500, kServerError);
  } else if (fault == Fault::unauthorizedJson) {
    co_await context.respondJson(401, kUnauthorized);
  } else {
    co_return false;
  }
  co_return true;
}

// Keeps a photo of `kind` for the row `id`; a product's row gets the new picture's image_path.
void keepPhoto(DevServer& server, const std::string& kind, const std::string& id,
               const std::string& bytes) {
  if (kind == "product") {
    server.data().inTransaction([&] {
      const auto version = server.data().putPicture(kind, id, bytes);
      auto row = server.data().row("commerce_products", id);
      if (!row) return;  // deleted since the route looked
      (*row)["image_path"] = "products/" + id + "/image/" + std::to_string(version);
      server.data().putRow("commerce_products", *row);
    });
    server.notifyChanged();
  } else {
    server.data().putPicture(kind, id, bytes);
  }
}

// A photo for the row between `prefix` and `suffix` of the path. `table`, when given, must
// hold that row, else the answer is 404 (the device's row has not been synced up yet).
asio::awaitable<void> photoUpload(DevServer& server, RouteContext& context, std::string prefix,
                                  std::string suffix, std::string family, std::string table,
                                  std::string kind) {
  // Kept in variables: GCC 12 mishandles a temporary in the condition of a coroutine's if.
  const auto id = idBetween(context.path, prefix, suffix);
  if (id.empty()) co_return co_await context.respondJson(404, kNotFound);
  const bool authorised = hasBearer(context);
  if (!authorised) co_return co_await context.respondJson(401, kUnauthorized);
  const bool faulted = co_await playFault(server, context, family);
  if (faulted) co_return;
  const bool known = table.empty() || server.data().hasRow(table, id);
  if (!known) co_return co_await context.respondJson(404, kNotFound);
  const bool wellFormed = isPhotoUpload(context);
  if (!wellFormed) co_return co_await context.respondJson(400, kBadUpload);
  const auto bytes = uploadedFile(context);
  if (bytes.empty()) co_return co_await context.respondJson(400, kBadUpload);
  keepPhoto(server, kind, id, bytes);
  co_await context.respondJson(200, kOk);
}

asio::awaitable<void> chequePhoto(DevServer& server, RouteContext& context) {
  const auto id = idBetween(context.path, kPaymentPrefix, kChequeSuffix);
  if (id.empty()) co_return co_await context.respondJson(404, kNotFound);
  const bool authorised = hasBearer(context);
  if (!authorised) co_return co_await context.respondJson(401, kUnauthorized);
  auto photo = server.data().picture("cheque", id);
  if (!photo) co_return co_await context.respondJson(404, kNotFound);
  co_await context.respond(200, "image/jpeg", std::move(*photo));
}

asio::awaitable<void> errorReport(DevServer& server, RouteContext& context) {
  const bool authorised = hasBearer(context);
  if (!authorised) co_return co_await context.respondJson(401, kUnauthorized);
  const bool faulted = co_await playFault(server, context, "error_report");
  if (faulted) co_return;
  const auto report = nlohmann::json::parse(context.request.body(), nullptr, false);
  if (!report.is_object() || !report.contains("message") || !report["message"].is_string() ||
      !report.contains("context") || !report["context"].is_object()) {
    co_return co_await context.respondJson(400, kBadReport);
  }
  co_await context.respond(204, "", "");
}

}  // namespace

void addUploadRoutes(DevServer& server) {
  server.router().addPrefix("POST", kPaymentPrefix, [&server](RouteContext& context) {
    return photoUpload(server, context, kPaymentPrefix, kChequeSuffix, "cheque_upload", "",
                       "cheque");
  });
  server.router().addPrefix("GET", kPaymentPrefix, [&server](RouteContext& context) {
    return chequePhoto(server, context);
  });
  server.router().addPrefix("POST", kProductPrefix, [&server](RouteContext& context) {
    return photoUpload(server, context, kProductPrefix, kImageSuffix, "product_image_upload",
                       "commerce_products", "product");
  });
  server.router().add("POST", "/api/apps/error-reports",
                      [&server](RouteContext& context) { return errorReport(server, context); });
}

}  // namespace dz::devserver
