#pragma once
// The platform's admin web pages as the development server plays them: the web-session
// endpoint that turns a bearer token into a browser session, three small Arabic pages (purchases,
// reports, store settings) and the upload route their file inputs post to.
//
//   GET  /auth/webview-session?next=/admin/...  with a bearer token: sets the session cookie and
//                                               answers a page that goes on to `next` (not a
//                                               302, which would repeat the token); a 401 page
//                                               without a token,
//                                               400 when `next` is not an admin path
//   GET  /admin/commerce/purchases|reports|settings   the pages, for a session or a bearer token
//   POST /admin/commerce/uploads                 one multipart part "file" (and "page"); 200
//                                               with what was received, 400 when malformed
//
// The fault family "webview_session" plays drop_stream (the connection closes without an
// answer, so the browser reports a failed load) and server_error.
#include <optional>
#include <string>

namespace dz::devserver {

inline constexpr const char* kAdminUploadPath = "/admin/commerce/uploads";
inline constexpr const char* kWebSessionCookie = "dz_web_session";

// One part of a multipart/form-data body.
struct FormPart {
  std::string name;
  std::string fileName;     // empty for a plain field
  std::string contentType;  // empty when the part has none
  std::string bytes;
};

// The part called `name` of a multipart/form-data body whose Content-Type header is
// `contentType`; nullopt when the body is not well formed or has no such part.
std::optional<FormPart> formPart(const std::string& contentType, const std::string& body,
                                 const std::string& name);

}  // namespace dz::devserver
