// POST /_dev/faults {"route": family, "fault": name, "times": n}: turns a fault switch on
// (times absent or negative: until cleared); DELETE /_dev/faults clears every switch.
#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"
#include "devserver/route_support.h"
#include "devserver/routes.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;

// Texts are std::string values: GCC 12 cannot take a string literal into an awaited call.
const std::string kUsage =
    R"({"error":"expected {\"route\": text, \"fault\": name, \"times\": n}"})";

asio::awaitable<void> setFault(DevServer& server, RouteContext& context) {
  const auto body = nlohmann::json::parse(context.request.body(), nullptr, false);
  std::optional<Fault> fault;
  if (body.is_object() && body.contains("route") && body["route"].is_string() &&
      body.contains("fault") && body["fault"].is_string()) {
    fault = parseFault(body["fault"].get<std::string>());
  }
  if (!fault) {
    co_return co_await context.respondJson(400, kUsage);
  }
  const int times =
      body.contains("times") && body["times"].is_number_integer() ? body["times"].get<int>() : -1;
  server.faults().set(body["route"].get<std::string>(), *fault, times);
  co_await context.respondJson(200, kOk);
}

}  // namespace

void addFaultRoutes(DevServer& server) {
  server.router().add("POST", "/_dev/faults",
                      [&server](RouteContext& context) { return setFault(server, context); });
  server.router().add("DELETE", "/_dev/faults", [&server](RouteContext& context) {
    server.faults().clearAll();
    return context.respondJson(200, R"({"ok":true})");
  });
}

}  // namespace dz::devserver
