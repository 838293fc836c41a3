#pragma once
// What several route families share: the JSON error bodies, the content types, the paths of
// product images and the bearer-token check.
#include <cstdint>
#include <string>
#include <vector>

#include "devserver/router.h"
#include "model/base64.h"

namespace dz::devserver {

// Texts are std::string values: GCC 12 cannot take a string literal into an awaited call.
inline const std::string kOk = R"({"ok":true})";
inline const std::string kUnauthorized = R"({"error":"unauthorized"})";
inline const std::string kServerError = R"({"error":"internal server error"})";
inline const std::string kNotFound = R"({"error":"not found"})";
inline const std::string kLines = "application/x-ndjson";
inline const std::string kHtml = "text/html; charset=utf-8";
inline const std::string kProductPrefix = "/api/commerce/products/";
inline const std::string kImageSuffix = "/image";

// True when the request carries "Authorization: Bearer <something>". The development server
// does not check the token itself.
inline bool hasBearer(const RouteContext& context) {
  const auto authorization = context.header("Authorization");
  return authorization && authorization->starts_with("Bearer ") && authorization->size() > 7;
}

// `text`'s bytes in unpadded base64url, as the parts of an unsigned JWT.
inline std::string base64Url(const std::string& text) {
  return model::base64UrlEncode(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace dz::devserver
