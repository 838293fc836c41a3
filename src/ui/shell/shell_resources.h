#pragma once
// The QML module "Dz.Shell" (root view, store status views, keyboard dismisser) and what it
// imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Shell and what its screens use: Dz.Login, Dz.Order (and
// through it Dz.Catalog), Dz.Scanning, Dz.Van and Dz.Kit.
void prepareShellEngine(QQmlEngine& engine);

}  // namespace dz::ui
