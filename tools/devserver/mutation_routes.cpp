// The platform API's sync routes, behind a bearer token:
//   GET  /api/commerce/sync-token  a sync token for the sync service, {"token", "expires_at"};
//                                  the token is an unsigned JWT whose claims carry
//                                  "can_purchase": "1"
//   POST /api/commerce/mutations   {"ops": [...]}: each operation is applied to the data set
//                                  (mutation_apply.h) and answered in {"results": [...]} with
//                                  "ok", or "error" and its reason; an op_id applied before is
//                                  answered "ok" again without being applied twice
// A body is taken in one transaction: an operation refused takes back only its own writes, and a
// body the server stops taking midway (a failure between its operations, or the server killed)
// leaves none of its operations applied, so that the device's retry of the whole body finds the
// data set as it was.
// The op ids applied are kept in the data file, each written with its operation's writes: a body
// whose answer was lost, sent again to this server, to another one over the same file or to a
// server started again on it, is answered "ok" for what was applied, and nothing is applied or
// logged twice.
// Fault families: "sync_token" and "mutations" for the whole answer (server_error: 500,
// unauthorized_json: 401, wrong_content_type: a 200 HTML page, malformed_line: a 200 body that is
// not the expected JSON); "mutations" also plays apply_then_drop: the body is taken and
// committed as without a fault, then the connection is closed without an answer, as when an
// answer is lost on its way to the device. "mutation_op:<table>", then "mutation_op", taken
// once per operation not applied before (op_error, op_denied, edit_window_closed: that
// operation is refused and not applied; server_error: the server fails at that operation,
// answers 500 and keeps nothing of the body).
#include <date/date.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "devserver/dev_server.h"
#include "devserver/mutation_apply.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"
#include "model/base64.h"
#include "model/identifiers.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

// Texts are std::string values: GCC 12 cannot take a string literal into an awaited call.
const std::string kBadBody = R"({"error":"expected {\"ops\": [...]}"})";
const std::string kCaptivePortal = "<html><body>Sign in to the network</body></html>";
const std::string kTruncated = R"({"results": [{"op_id": ")";

std::string isoTime(std::chrono::system_clock::time_point time) {
  return date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(time));
}

// The whole-answer fault of a family, answered; true when one was played.
asio::awaitable<bool> playReplyFault(std::optional<Fault> fault, RouteContext& context) {
  if (fault == Fault::serverError) {
    co_await context.respondJson(500, kServerError);
  } else if (fault == Fault::unauthorizedJson) {
    co_await context.respondJson(401, kUnauthorized);
  } else if (fault == Fault::wrongContentType) {
    co_await context.respond(200, kHtml, kCaptivePortal);
  } else if (fault == Fault::malformedLine) {
    co_await context.respondJson(200, kTruncated);
  } else {
    co_return false;
  }
  co_return true;
}

asio::awaitable<void> syncToken(DevServer& server, RouteContext& context) {
  if (!hasBearer(context)) co_return co_await context.respondJson(401, kUnauthorized);
  if (co_await playReplyFault(server.faults().take("sync_token"), context)) co_return;
  const auto now = std::chrono::system_clock::now();
  const std::string claims = json{{"jti", model::uuidV7String()},
                                  {"iat", std::chrono::duration_cast<std::chrono::seconds>(
                                              now.time_since_epoch())
                                              .count()},
                                  {"can_purchase", "1"}}
                                 .dump();
  const std::string token =
      base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(claims) + ".devserver";
  server.allowSyncToken(token);
  std::string body =
      json{{"token", token}, {"expires_at", isoTime(now + server.options().tokenLifetime)}}.dump();
  co_await context.respondJson(200, std::move(body));
}

// The server failing while it takes an operation: the body's transaction is rolled back.
struct BodyStopped {};

// The refusal a per-operation fault plays, or null; throws BodyStopped for a server error.
json refusal(DevServer& server, const std::string& opId, const std::string& type) {
  auto fault = server.faults().take("mutation_op:" + type);
  if (!fault) fault = server.faults().take("mutation_op");
  if (fault == Fault::serverError) throw BodyStopped{};
  if (fault == Fault::opError) {
    return {{"op_id", opId}, {"status", "error"}, {"reason", "rejected by the server"}};
  }
  if (fault == Fault::opDenied) return {{"op_id", opId}, {"status", "denied"}};
  if (fault == Fault::editWindowClosed) {
    return {{"op_id", opId}, {"status", "error"}, {"reason", "order edit window has closed"}};
  }
  return nullptr;
}

// Applies the operations of a body in the data set's current transaction, each as a step of it
// that records its op id with its writes, and answers each.
json applyBody(DevServer& server, const json& ops, const MutationCaller& caller) {
  json results = json::array();
  for (std::size_t index = 0; index < ops.size(); ++index) {
    const json& op = ops[index];
    const std::string opId = op.value("op_id", "");
    // An operation applied before (by any server over the file, or earlier in this body) is
    // answered as then, without a fault: the fault switches play the platform's answer to an
    // operation it is taking now. The body's transaction holds the file's write lock, so no
    // other server can apply the same id between this look and the write below.
    if (!opId.empty() && server.data().opApplied(opId)) {
      results.push_back({{"op_id", opId}, {"status", "ok"}});
      continue;
    }
    if (auto refused = refusal(server, opId, op.value("type", "")); !refused.is_null()) {
      results.push_back(std::move(refused));
      continue;
    }
    try {
      const bool replacesSale = editReplacesSale(server.data(), ops, index);
      server.data().inTransaction([&] {
        applyMutation(server.data(), op, caller, replacesSale);
        if (!opId.empty()) server.data().recordOpApplied(opId);
      });
      results.push_back({{"op_id", opId}, {"status", "ok"}});
    } catch (const std::exception& error) {
      results.push_back({{"op_id", opId}, {"status", "error"}, {"reason", error.what()}});
    }
  }
  return results;
}

asio::awaitable<void> mutations(DevServer& server, RouteContext& context) {
  if (!hasBearer(context)) co_return co_await context.respondJson(401, kUnauthorized);
  const std::optional<Fault> fault = server.faults().take("mutations");
  if (co_await playReplyFault(fault, context)) co_return;
  // The body is taken as without a fault; the connection closes in place of its answer.
  const bool dropAnswer = fault == Fault::applyThenDrop;
  const auto body = json::parse(context.request.body(), nullptr, /*allow_exceptions=*/false);
  if (!body.is_object() || !body.contains("ops") || !body["ops"].is_array()) {
    if (dropAnswer) co_return context.drop();
    co_return co_await context.respondJson(400, kBadBody);
  }

  const std::string bearer = context.header("Authorization")->substr(7);
  const MutationCaller caller{isoTime(std::chrono::system_clock::now()),
                              server.accessTokenSubject(bearer)};
  json results;
  bool stopped = false;
  try {
    server.data().inTransaction([&] { results = applyBody(server, body["ops"], caller); });
  } catch (const BodyStopped&) {
    stopped = true;
  }
  if (dropAnswer && stopped) co_return context.drop();
  if (stopped) co_return co_await context.respondJson(500, kServerError);
  // Committed: the body's operations, and their op ids, are the server's now.
  server.notifyChanged();
  if (dropAnswer) co_return context.drop();
  std::string answer = json{{"results", std::move(results)}}.dump();
  co_await context.respondJson(200, std::move(answer));
}

}  // namespace

void addMutationRoutes(DevServer& server) {
  server.router().add("GET", "/api/commerce/sync-token",
                      [&server](RouteContext& context) { return syncToken(server, context); });
  server.router().add("POST", "/api/commerce/mutations",
                      [&server](RouteContext& context) { return mutations(server, context); });
}

}  // namespace dz::devserver
