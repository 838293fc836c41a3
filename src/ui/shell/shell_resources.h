#pragma once
// The QML module "Dz.Shell" (root view, store status views, keyboard dismisser) and what it
// imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Shell and what its screens use: Dz.Login, Dz.Order (and
// through it Dz.Catalog), Dz.Customers, Dz.Scanning, Dz.Van, Dz.Settings, Dz.Admin and Dz.Kit.
// A program that opens an admin web screen must first call initializeAdminWebEngine().
void prepareShellEngine(QQmlEngine& engine);

}  // namespace dz::ui
