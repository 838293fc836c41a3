#pragma once
// The QML module "Dz.Shell" (root view, store status views, keyboard dismisser) and what it
// imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Shell, Dz.Login and Dz.Kit.
void prepareShellEngine(QQmlEngine& engine);

}  // namespace dz::ui
