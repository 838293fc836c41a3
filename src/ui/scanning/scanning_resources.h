#pragma once
// The QML module "Dz.Scanning" (the camera reader, the unavailable panel, the capture sheet,
// the scanner screen and the not-found sheet) and what it imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Scanning, Dz.Catalog and Dz.Kit.
void prepareScanningEngine(QQmlEngine& engine);

}  // namespace dz::ui
