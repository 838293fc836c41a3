/*
 * Header lookup that ignores case, and the media type derived through it from Content-Type.
 */
#include "engine/http/http_message.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace dz::engine::http {

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (boost::algorithm::iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> HttpResponse::mimeType() const {
  auto contentType = header("Content-Type");
  if (!contentType) return std::nullopt;
  // Without a ';' find gives npos, so substr keeps the whole value.
  std::string type = contentType->substr(0, contentType->find(';'));
  boost::algorithm::trim(type);
  // Checked after trimming, so " ; charset=utf-8" also gives nullopt.
  if (type.empty()) return std::nullopt;
  boost::algorithm::to_lower(type);
  return type;
}

}  // namespace dz::engine::http
