#pragma once
// The QML module "Dz.Settings" (the settings console, its pages and the category editor) and
// what it imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Settings, Dz.Login (the brand mark), Dz.Admin (the store
// settings web screen) and Dz.Kit. A program that opens that screen must first call
// initializeAdminWebEngine().
void prepareSettingsEngine(QQmlEngine& engine);

}  // namespace dz::ui
