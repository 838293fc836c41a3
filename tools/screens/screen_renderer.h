#pragma once
// Renders a component or screen of the application offscreen to an image, with the kit's fonts
// and the Dz.Kit module, so that a person (or a test) can look at it. Uses Qt Quick's software
// renderer; needs a QGuiApplication and must run on its thread.
#include <QImage>
#include <QMap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QVariantMap>

#include <functional>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace dz::screens {

struct RenderRequest {
  QUrl source;                                      // a QML file whose root is an Item
  QSize size{420, 760};                             // the window, in device-independent pixels
  Qt::LayoutDirection direction = Qt::RightToLeft;  // mirrors layouts right to left
  // Makes the engine able to import the screen's modules; the kit's alone when empty.
  std::function<void(QQmlEngine&)> prepareEngine = {};
  // The screen's initial properties (its `context`, for a screen over the app state).
  QVariantMap initialProperties = {};
  // Runs between event-loop turns while the screen settles (the fixture's executor).
  std::function<void()> pump = {};
  // Runs once on the created screen before it settles (opens a panel, raises a sheet ...).
  std::function<void(QObject*)> arrange = {};
  // Looks at the settled screen in its window before it goes (a test's measurements).
  std::function<void(QQuickWindow&, QQuickItem*)> inspect = {};
  // Audits the settled screen's layout (ui/testing/screen_audit.h) into RenderResult::findings,
  // as grabbed into RenderResult::image (before `inspect` runs).
  bool audit = false;
};

struct RenderResult {
  QImage image;          // null when the component could not be created
  QStringList warnings;  // every warning and error Qt or QML reported while rendering
  QMap<QString, QRectF> namedItems;  // where each item with an objectName was drawn
  QStringList findings;              // what the audit found, when asked for
};

// The built-in screens and fixtures, by name ("KitGallery" ...).
QStringList screenNames();

// The QML source of a built-in name, or of a path to a .qml file; nullopt for anything else.
std::optional<QUrl> screenSource(const QString& nameOrPath);

// Must be called before the QGuiApplication is created: selects the software renderer.
void useSoftwareRendering();

// What in `window` still moves toward a rest it will reach, one line each (its class, its
// objectName and how it moves); empty when at rest: a running animation that ends (a spinner's
// endless loop never does, so it does not count; a Behavior's animation counts), a list still
// moving, a popup still entering or leaving, an image or a loader still loading. A view's
// transitions are not looked at: their `running` can stay set with nothing left moving.
QStringList stillMoving(const QQuickWindow& window);

// Loads `request.source` into a window of `request.size`, on the app's `paper` background and
// with the app's default font (installAppFont), and grabs one frame.
RenderResult renderScreen(const RenderRequest& request);

}  // namespace dz::screens
