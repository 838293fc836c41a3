// POST /sync/stream: the sync service's stream of JSON lines.
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"
#include "devserver/sync_stream_producer.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;
using namespace boost::asio::experimental::awaitable_operators;

// Texts are std::string values: GCC 12 cannot take a string literal into an awaited call.
const std::string kNotLines = R"({"error":"not a line stream"})";

asio::awaitable<void> syncStream(DevServer& server, RouteContext& context) {
  const auto fault = server.faults().take("sync_stream");
  if (!server.acceptsSyncToken(context.header("Authorization"))) {
    co_return co_await context.respondJson(401, kUnauthorized);
  }
  if (fault == Fault::unauthorizedNdjson) {
    co_return co_await context.respond(401, kLines, kUnauthorized + "\n");
  }
  if (fault == Fault::unauthorizedJson) co_return co_await context.respondJson(401, kUnauthorized);
  if (fault == Fault::wrongContentType) {
    co_return co_await context.respondJson(200, kNotLines);
  }
  if (fault == Fault::serverError) {
    co_return co_await context.respondJson(500, kServerError);
  }

  SyncStreamRequest request;
  std::string problem;
  try {
    request = SyncStreamRequest::parse(context.request.body());
  } catch (const std::exception& error) {
    problem = nlohmann::json{{"error", error.what()}}.dump();
  }
  if (!problem.empty()) co_return co_await context.respondJson(400, std::move(problem));

  auto open = server.trackStream();
  co_await context.beginChunks(200, kLines);
  SyncStreamProducer producer(server, context, std::move(request), fault);
  // Whichever ends first ends the other: the body, or the client closing the connection.
  co_await (producer.run() || context.waitForClientClose());
  context.drop();
}

}  // namespace

void addSyncRoutes(DevServer& server) {
  server.router().add("POST", "/sync/stream",
                      [&server](RouteContext& context) { return syncStream(server, context); });
}

}  // namespace dz::devserver
