// GET /_dev/requests: every request received so far, as JSON; DELETE /_dev/requests forgets
// them. GET /_dev/health answers {"ok": true} (start-up scripts probe it).
#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"
#include "devserver/routes.h"

namespace dz::devserver {

void addRecordingRoutes(DevServer& server) {
  server.router().add("GET", "/_dev/requests", [&server](RouteContext& context) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& request : server.recorder().all()) list.push_back(request.toJson());
    return context.respondJson(200, list.dump());
  });
  server.router().add("DELETE", "/_dev/requests", [&server](RouteContext& context) {
    server.recorder().clear();
    return context.respondJson(200, R"({"ok":true})");
  });
  server.router().add("GET", "/_dev/health", [](RouteContext& context) {
    return context.respondJson(200, R"({"ok":true})");
  });
}

}  // namespace dz::devserver
