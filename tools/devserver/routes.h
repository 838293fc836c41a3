#pragma once
// The route families of the development server, one file each. Each registers its routes on
// the server's router; the server installs them all at construction.
namespace dz::devserver {

class DevServer;

void addSyncRoutes(DevServer& server);        // POST /sync/stream
void addCheckpointRoutes(DevServer& server);  // GET /write-checkpoint2.json
void addFaultRoutes(DevServer& server);       // POST, DELETE /_dev/faults
void addRecordingRoutes(DevServer& server);   // GET, DELETE /_dev/requests; GET /_dev/health
void addOAuthRoutes(DevServer& server);       // /oauth/authorize, token, revoke, userinfo
void addImageRoutes(DevServer& server);       // GET /api/commerce/products/<id>/image, settings/logo
void addMutationRoutes(DevServer& server);    // GET /api/commerce/sync-token, POST .../mutations
void addUploadRoutes(DevServer& server);      // POST cheque and product photos, error reports
void addAdminRoutes(DevServer& server);       // the web session and the admin web pages

}  // namespace dz::devserver
