#pragma once
// The QML module "Dz.Admin" (the admin web screens and the platform web view) and what it
// imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Must run before the application object is made, in every program that shows a web view:
// WebEngine's process-wide set-up (shared GL contexts, its start-up hook).
void initializeAdminWebEngine();

// Makes `engine` able to import Dz.Admin and Dz.Kit.
void prepareAdminEngine(QQmlEngine& engine);

}  // namespace dz::ui
