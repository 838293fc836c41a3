// The admin web pages and their web session (see admin_pages.h).
#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devserver/admin_pages.h"
#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;

// The closing slash is part of the test in webSession: "/admin/commerce/reports" passes, while
// "/admin" alone and "/administrator" do not.
const std::string kAdminPrefix = "/admin/";
const std::string kBadAdminNext = R"({"error":"next must be an admin path"})";
const std::string kBadAdminUpload = R"({"error":"expected multipart/form-data with a part \"file\""})";

// What every page shares: right to left, Arabic, the uploads of its file inputs.
const std::string kPageHead = R"(<!DOCTYPE html>
<html lang="ar" dir="rtl">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
  body { font-family: "IBM Plex Sans Arabic", sans-serif; margin: 0; background: #faf9f7; color: #2a2723; }
  header { padding: 18px 22px; background: #fff; border-bottom: 1px solid #e6e3de; }
  h1 { font-size: 20px; margin: 0; }
  main { padding: 18px 22px; display: grid; gap: 14px; }
  section { background: #fff; border: 1px solid #e6e3de; border-radius: 10px; padding: 14px 16px; }
  h2 { font-size: 15px; margin: 0 0 10px; }
  label { display: block; font-size: 13px; color: #6b665f; margin-bottom: 6px; }
  table { width: 100%; border-collapse: collapse; font-size: 14px; }
  td, th { padding: 6px 4px; border-bottom: 1px solid #eeebe6; text-align: start; }
  .num { direction: ltr; text-align: end; font-variant-numeric: tabular-nums; }
  #status { font-size: 13px; color: #3d6b3d; min-height: 1em; }
  nav a { margin-inline-end: 14px; font-size: 13px; }
</style>
</head>
<body data-page="@PAGE@">
<header><h1>@TITLE@</h1></header>
<main>
)";

// The script binds only inputs that carry data-upload, so choosing a file in an input without it
// (the purchases page's "import") sends nothing. The part names "page" and "file" must stay those
// adminUpload looks up, and `j.name` and `j.size` those of its answer. No Content-Type is set on
// the fetch, because the browser has to write the one with the boundary it picked for the
// FormData.
const std::string kPageTail = R"(<nav>
  <a id="reports-link" href="/admin/commerce/reports">التقارير</a>
  <a id="help-link" href="https://help.example.org/admin">مركز المساعدة</a>
</nav>
<div id="status" aria-live="polite"></div>
</main>
<script>
(function () {
  var status = document.getElementById('status');
  document.querySelectorAll('input[type=file][data-upload]').forEach(function (input) {
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (!file) return;
      var form = new FormData();
      form.append('page', document.body.dataset.page);
      form.append('field', input.id);
      form.append('file', file, file.name);
      status.textContent = 'جارٍ رفع ' + file.name + '…';
      fetch('/admin/commerce/uploads', { method: 'POST', body: form, credentials: 'same-origin' })
        .then(function (r) { return r.ok ? r.json() : Promise.reject(r.status); })
        .then(function (j) {
          status.textContent = 'تم استلام ' + j.name + ' (' + j.size + ' بايت)';
          status.dataset.received = j.name;
        })
        .catch(function () { status.textContent = 'تعذّر رفع الملف'; });
    });
  });
})();
</script>
</body>
</html>
)";

// One page, held as views of string literals, which live as long as the program. `id` becomes the
// body's data-page, which the script sends back as the "page" part of an upload; `body` is markup
// and is placed between head and tail unescaped.
struct AdminPage {
  std::string_view path;
  std::string_view id;
  std::string_view title;
  std::string_view body;
};

// The routes keep references to these elements, so the array must have static storage and not be
// rebuilt. A new entry gets its route from the loop in addAdminRoutes, but the array's size has to
// be raised with it.
const std::array<AdminPage, 3> kPages = {{
    {"/admin/commerce/purchases", "purchases", "المشتريات واستلام البضاعة",
     R"(<section>
  <h2>استلام بضاعة جديدة</h2>
  <label for="invoice">فاتورة المورّد (PDF أو صورة)</label>
  <input id="invoice" type="file" accept="application/pdf,image/*" data-upload>
</section>
<section>
  <h2>استيراد قائمة أصناف</h2>
  <label for="import">ملف CSV أو جدول بيانات</label>
  <input id="import" type="file" accept=".csv,.xlsx,text/csv">
</section>
<section>
  <h2>آخر المشتريات</h2>
  <table>
    <tr><th>المورّد</th><th>التاريخ</th><th class="num">المبلغ</th></tr>
    <tr><td>شركة النور للتوزيع</td><td class="num">2025-06-12</td><td class="num">1,240.00</td></tr>
    <tr><td>مخازن الأمل</td><td class="num">2025-06-09</td><td class="num">860.50</td></tr>
  </table>
</section>
)"},
    {"/admin/commerce/reports", "reports", "التقارير",
     R"(<section>
  <h2>ملخّص المبيعات</h2>
  <table>
    <tr><th>الفترة</th><th class="num">الطلبات</th><th class="num">المبيعات</th></tr>
    <tr><td>اليوم</td><td class="num">14</td><td class="num">2,315.00</td></tr>
    <tr><td>هذا الأسبوع</td><td class="num">83</td><td class="num">12,940.75</td></tr>
    <tr><td>هذا الشهر</td><td class="num">291</td><td class="num">48,602.10</td></tr>
  </table>
</section>
)"},
    {"/admin/commerce/settings", "settings", "إعدادات المتجر",
     R"(<section>
  <h2>بيانات المتجر</h2>
  <table>
    <tr><td>اسم المتجر</td><td>متجر الريحان</td></tr>
    <tr><td>العملة</td><td>₪</td></tr>
  </table>
</section>
<section>
  <h2>شعار الإيصال</h2>
  <label for="logo">صورة الشعار</label>
  <input id="logo" type="file" accept="image/*" data-upload>
</section>
)"},
}};

// Replaces each match from left to right and resumes behind the inserted text, so a `to` that
// contains `from` is not replaced again: "a" to "aa" turns "aba" into "aabaa". `from` must not be
// empty, since an empty match is found at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Only the head is searched for placeholders, so a page body may contain "@TITLE@" as plain text.
// The title stands twice in the head, in <title> and in <h1>, and both are filled.
std::string pageHtml(const AdminPage& page) {
  std::string head = replaceAll(kPageHead, "@TITLE@", page.title);
  head = replaceAll(std::move(head), "@PAGE@", page.id);
  return head + std::string(page.body) + kPageTail;
}

const std::string kSignedOutPage = R"(<!DOCTYPE html>
<html lang="ar" dir="rtl"><head><meta charset="utf-8"><title>تسجيل الدخول مطلوب</title></head>
<body><h1>تسجيل الدخول مطلوب</h1><p>افتح هذه الصفحة من التطبيق بعد تسجيل الدخول.</p></body></html>
)";

// True when the request carries the browser session the web-session endpoint set.
bool hasWebSession(const RouteContext& context) {
  const auto cookies = context.header("Cookie");
  if (!cookies) return false;
  // The "=" belongs to the key, so a longer cookie name that merely begins with it does not match.
  const std::string key = std::string(kWebSessionCookie) + "=";
  for (std::size_t at = cookies->find(key); at != std::string::npos;
       at = cookies->find(key, at + 1)) {
    // A match counts only at the start of a cookie and with a value that is not empty. In
    // "theme=light; dz_web_session=web-session" the key is found at 13, behind a space, and is
    // accepted; in "xdz_web_session=1" it is found at 1, behind "x", and the search goes on. The
    // value itself is not compared with anything.
    const bool startsCookie = at == 0 || (*cookies)[at - 1] == ' ' || (*cookies)[at - 1] == ';';
    const auto value = at + key.size();
    if (startsCookie && value < cookies->size() && (*cookies)[value] != ';') return true;
  }
  return false;
}

// Plays the fault armed for the web pages; true when it answered (or dropped) the request.
asio::awaitable<bool> playPageFault(DevServer& server, RouteContext& context) {
  // The session endpoint and the admin pages take from this one fault family; the upload route
  // does not ask for it.
  const auto fault = server.faults().take("webview_session");
  if (fault == Fault::dropStream) {
    context.drop();
    co_return true;
  }
  if (fault == Fault::serverError) {
    co_await context.respondJson(500, kServerError);
    co_return true;
  }
  // No fault, or one of a kind not played here: the caller answers as usual.
  co_return false;
}

// `text` as a JSON string literal that can stand inside a <script> element: "<", ">" and "&"
// are written as \u escapes, so that no "</script>" or "<!--" in the text ends or changes the
// element, and the script still reads the same string.
std::string scriptStringLiteral(const std::string& text) {
  // dump() adds the surrounding quotes and escapes quotes, backslashes and control characters, so
  // the loop below has only the markup characters left to handle.
  const std::string dumped = nlohmann::json(text).dump();
  std::string literal;
  literal.reserve(dumped.size());
  for (const char c : dumped) {
    switch (c) {
      case '<': literal += "\\u003c"; break;
      case '>': literal += "\\u003e"; break;
      case '&': literal += "\\u0026"; break;
      default: literal += c;
    }
  }
  return literal;
}

asio::awaitable<void> webSession(DevServer& server, RouteContext& context) {
  const bool faulted = co_await playPageFault(server, context);
  // The fault has already answered or dropped the connection, so a second answer must not follow.
  if (faulted) co_return;
  const bool authorised = hasBearer(context);
  if (!authorised) co_return co_await context.respond(401, kHtml, kSignedOutPage);
  const auto next = context.query.find("next");
  const bool adminPath = next != context.query.end() && next->second.starts_with(kAdminPrefix) &&
                         next->second.find("//") == std::string::npos;
  if (!adminPath) co_return co_await context.respondJson(400, kBadAdminNext);
  // The token is not checked (see hasBearer); the session is a marker of having shown one.
  // The hand-over to `next` is a page that replaces itself, not a 302: a browser repeats the
  // request's Authorization header on a same-origin redirect, and the token is meant for this
  // one request only.
  const std::string cookie =
      std::string(kWebSessionCookie) + "=web-session; Path=/; HttpOnly; SameSite=Lax";
  // The literal brings its own quotes, so none are written around it. location.replace also keeps
  // this page out of the history, so going back does not run the hand-over again.
  const std::string page =
      "<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
      "<title>جارٍ تسجيل الدخول…</title></head><body><script>location.replace(" +
      scriptStringLiteral(next->second) + ");</script></body></html>";
  std::vector<std::pair<std::string, std::string>> headers;
  headers.emplace_back("Set-Cookie", cookie);
  // The answer sets a session, so it must not be kept in a cache and served again.
  headers.emplace_back("Cache-Control", "no-store");
  co_await context.respond(200, kHtml, page, std::move(headers));
}

asio::awaitable<void> adminPage(DevServer& server, RouteContext& context, const AdminPage& page) {
  // Faults come before the sign-in check, so an armed one is played for a signed-out request too.
  const bool faulted = co_await playPageFault(server, context);
  if (faulted) co_return;
  // The cookie serves navigation inside the browser, which cannot add a bearer header; the token
  // lets a client fetch a page without first going through the session endpoint.
  const bool signedIn = hasWebSession(context) || hasBearer(context);
  if (!signedIn) co_return co_await context.respond(401, kHtml, kSignedOutPage);
  co_await context.respond(200, kHtml, pageHtml(page));
}

asio::awaitable<void> adminUpload(RouteContext& context) {
  const bool signedIn = hasWebSession(context) || hasBearer(context);
  // JSON and not the signed-out page, because this route is called by the script's fetch and not
  // opened as a page.
  if (!signedIn) co_return co_await context.respondJson(401, kUnauthorized);
  // A missing header becomes "", which formPart refuses, so it ends in the same 400 as a wrong
  // type.
  const auto type = context.header("Content-Type").value_or("");
  const auto file = formPart(type, context.request.body(), "file");
  // A part named "file" without a file name is a plain form field, not an upload, and is refused
  // as well.
  if (!file || file->fileName.empty()) co_return co_await context.respondJson(400, kBadAdminUpload);
  // The body is parsed a second time for "page". That part is optional: without it the answer
  // carries an empty string.
  const auto page = formPart(type, context.request.body(), "page");
  // ordered_json keeps the keys in the order written here; nlohmann::json would sort them.
  const nlohmann::ordered_json answer = {{"ok", true},
                                         {"page", page ? page->bytes : ""},
                                         {"name", file->fileName},
                                         {"type", file->contentType},
                                         {"size", file->bytes.size()}};
  co_await context.respondJson(200, answer.dump());
}

// The value of `key`="..." in a header line, or "".
std::string quotedParameter(std::string_view line, std::string_view key) {
  // In `filename="a.pdf"; name="file"` the marker `name="` first matches inside "filename", behind
  // an "e". The check in the loop skips that match and goes on to the real parameter. The value
  // runs to the next quote, with no unescaping; without a closing quote the result is "".
  const std::string marker = std::string(key) + "=\"";
  for (auto at = line.find(marker); at != std::string_view::npos;
       at = line.find(marker, at + 1)) {
    if (at != 0 && line[at - 1] != ' ' && line[at - 1] != ';') continue;
    const auto start = at + marker.size();
    const auto end = line.find('"', start);
    if (end == std::string_view::npos) return {};
    return std::string(line.substr(start, end - start));
  }
  return {};
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative values, which a plain char holding a non-ASCII byte can
    // have, hence the casts.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Walks the parts in order and copies out the first one called `name`. Positions are byte offsets
// into `body`: `at` is the start of a part's headers, `headersEnd` the blank line behind them,
// `next` the line break before the following delimiter.
std::optional<FormPart> formPart(const std::string& contentType, const std::string& body,
                                 const std::string& name) {
  const std::string boundaryKey = "boundary=";
  if (!startsWithNoCase(contentType, "multipart/form-data")) return std::nullopt;
  const auto boundaryAt = contentType.find(boundaryKey);
  if (boundaryAt == std::string::npos) return std::nullopt;
  std::string boundary = contentType.substr(boundaryAt + boundaryKey.size());
  // The parameter ends at the next ";" or at the end of the header, and may be quoted:
  // `boundary="abc"; x=1` gives abc.
  if (const auto end = boundary.find(';'); end != std::string::npos) boundary.resize(end);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + boundary;
  // The body must open with the delimiter; text before the first part is not accepted. With
  // boundary abc the delimiter is "--abc", 5 bytes, and the first headers start at 7.
  if (!body.starts_with(delimiter + "\r\n")) return std::nullopt;
  std::size_t at = delimiter.size() + 2;
  while (at < body.size()) {
    const auto headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string::npos) return std::nullopt;
    // The line break before a delimiter belongs to the delimiter, so it is searched for with it
    // and stays out of the part's bytes. Starting right behind the blank line lets an empty part
    // match at once, with a length of 0.
    const auto next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string::npos) return std::nullopt;
    FormPart part;
    const std::string_view headers(body.data() + at, headersEnd - at);
    std::size_t lineStart = 0;
    // The last line has no line break of its own: its end is set to headers.size(), and the step
    // of 2 then carries lineStart past the end and stops the loop.
    while (lineStart <= headers.size()) {
      auto lineEnd = headers.find("\r\n", lineStart);
      if (lineEnd == std::string_view::npos) lineEnd = headers.size();
      const auto line = headers.substr(lineStart, lineEnd - lineStart);
      if (startsWithNoCase(line, "content-disposition:")) {
        part.name = quotedParameter(line, "name");
        part.fileName = quotedParameter(line, "filename");
      } else if (startsWithNoCase(line, "content-type:")) {
        // 13 is the length of "content-type:".
        auto value = line.substr(13);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        part.contentType = std::string(value);
      }
      lineStart = lineEnd + 2;
    }
    part.bytes = body.substr(headersEnd + 4, next - headersEnd - 4);
    // Returns at the first match, so what follows this part's delimiter is not examined.
    if (part.name == name) return part;
    // Now just behind the delimiter: "--" there closes the body, a line break starts another part,
    // and anything else makes the body malformed.
    at = next + 2 + delimiter.size();
    if (body.compare(at, 2, "--") == 0) break;  // the closing delimiter
    if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
    at += 2;
  }
  return std::nullopt;
}

// The handlers hold `server` and the page by reference and the coroutines go on using them after
// the handler has returned, so the server must outlive its requests.
void addAdminRoutes(DevServer& server) {
  server.router().add("GET", "/auth/webview-session",
                      [&server](RouteContext& context) { return webSession(server, context); });
  // `page` has to be a reference to the array's element. A copy made per turn of the loop would be
  // gone by the time a request arrives.
  for (const AdminPage& page : kPages) {
    server.router().add("GET", std::string(page.path), [&server, &page](RouteContext& context) {
      return adminPage(server, context, page);
    });
  }
  server.router().add("POST", kAdminUploadPath,
                      [](RouteContext& context) { return adminUpload(context); });
}

}  // namespace dz::devserver
