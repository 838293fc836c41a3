#pragma once
// The QML module "Dz.Van" (the stock transfer screen, its list, drawer and sheets, and the
// transfer direction bar) and what it imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Van, Dz.Catalog and Dz.Kit.
void prepareVanEngine(QQmlEngine& engine);

}  // namespace dz::ui
