#pragma once
// Keeping the cart footer's discount field in step with the cart's discount. Pure function.
#include <string>

namespace dz::ui {

// The field's text once the cart's discount is `discount`: unchanged while `text` already reads
// (readAmount; 0 when it does not read) as exactly that amount, so typing "5." over a discount
// of 5 is left alone; otherwise the discount formatted with `decimals`, or "" when it is not
// above 0.
std::string syncDiscountText(const std::string& text, double discount, int decimals);

}  // namespace dz::ui
