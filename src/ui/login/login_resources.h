#pragma once
// The QML module "Dz.Login" (the login screen, its panes, the brand mark, word mark and rep
// avatar) and what it imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Login and Dz.Kit.
void prepareLoginEngine(QQmlEngine& engine);

}  // namespace dz::ui
