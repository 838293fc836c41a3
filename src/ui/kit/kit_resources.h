#pragma once
// The kit's bundled resources: the IBM Plex faces and the icon drawings, and the QML module
// "Dz.Kit". Needs a QGuiApplication; GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Registers the bundled fonts with the application's font database, once per process; later
// calls do nothing. A face that cannot be loaded is logged.
void ensureKitResources();

// Registers the fonts and makes the kit's default font (Theme::defaultFont) the application's,
// so that a Text without a font of its own draws in the bundled face. The app and the screen
// renderer both call it, so that what the renderer shows is what the app shows.
void installAppFont();

// Makes `engine` able to import Dz.Kit (and registers the fonts).
void prepareKitEngine(QQmlEngine& engine);

}  // namespace dz::ui
