// GET /write-checkpoint2.json?client_id=...: a new write checkpoint for the client.
#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;

// Texts are std::string values: GCC 12 cannot take a string literal into an awaited call.
const std::string kNoClientId = R"({"error":"client_id is required"})";
const std::string kJson = "application/json";
const std::string kBareHtml = "text/html";

asio::awaitable<void> writeCheckpoint(DevServer& server, RouteContext& context) {
  const auto fault = server.faults().take("write_checkpoint");
  if (!server.acceptsSyncToken(context.header("Authorization"))) {
    co_return co_await context.respondJson(401, kUnauthorized);
  }
  if (fault == Fault::unauthorizedJson) co_return co_await context.respondJson(401, kUnauthorized);
  if (fault == Fault::unauthorizedNdjson) {
    co_return co_await context.respond(401, kLines, kUnauthorized + "\n");
  }
  if (fault == Fault::serverError) {
    co_return co_await context.respondJson(500, kServerError);
  }
  if (fault == Fault::dropStream) co_return context.drop();

  auto clientId = context.query.find("client_id");
  if (clientId == context.query.end() || clientId->second.empty()) {
    co_return co_await context.respondJson(400, kNoClientId);
  }
  const auto checkpoint = server.data().newWriteCheckpoint(clientId->second);
  server.notifyChanged();
  if (fault == Fault::wrongContentType) {
    co_return co_await context.respond(200, kBareHtml, kBareHtml);
  }
  // A malformed answer carries the checkpoint as a JSON number where a string is expected.
  nlohmann::json value = checkpoint;
  if (fault != Fault::malformedLine) value = std::to_string(checkpoint);
  std::string body = nlohmann::json{{"data", {{"write_checkpoint", value}}}}.dump();
  co_await context.respondJson(200, std::move(body));
}

}  // namespace

void addCheckpointRoutes(DevServer& server) {
  server.router().add("GET", "/write-checkpoint2.json", [&server](RouteContext& context) {
    return writeCheckpoint(server, context);
  });
}

}  // namespace dz::devserver
