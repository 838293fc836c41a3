#pragma once
// The QML module "Dz.Catalog" (the catalogue grid, product card, stepper, stock-by-location
// sheet, product image view and thumbnail, and the product editor's cover) and what it imports.
// GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Catalog and Dz.Kit.
void prepareCatalogEngine(QQmlEngine& engine);

}  // namespace dz::ui
