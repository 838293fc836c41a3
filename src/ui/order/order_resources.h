#pragma once
// The QML module "Dz.Order" (the order workspace, the cart pane, the price sheet, the stock
// source sheets and the edit-order screen) and what it imports: Dz.Scanning (the scanner),
// Dz.Catalog (the grid, the stepper, the thumbnails) and Dz.Kit. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Order, Dz.Scanning, Dz.Catalog and Dz.Kit.
void prepareOrderEngine(QQmlEngine& engine);

}  // namespace dz::ui
