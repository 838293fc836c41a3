#pragma once
// The QML module "Dz.Order" (the order workspace, the cart pane, the price sheet and the stock
// source sheets) and what it imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Order and Dz.Kit.
void prepareOrderEngine(QQmlEngine& engine);

}  // namespace dz::ui
