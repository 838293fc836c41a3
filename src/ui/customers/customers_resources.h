#pragma once
// The QML module "Dz.Customers" (client picker, payment modal with its cheque photo section,
// customer hub and its overview tab) and what it imports. GUI thread only.
class QQmlEngine;

namespace dz::ui {

// Makes `engine` able to import Dz.Customers, Dz.Order (the order editor, the receipt share
// button) and what they import.
void prepareCustomersEngine(QQmlEngine& engine);

}  // namespace dz::ui
