#pragma once
// Display numbers of orders and payments: the server's integer number put into the tenant's
// template ("ORD-{N}", "PAY-{N:5}"). Pure; safe from any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace dz::model {

// The widest zero padding a template may ask for. A wider width is cut to this, so a template
// from the server cannot make the app build an arbitrarily long text.
inline constexpr int kMaxNumberTemplateWidth = 32;

// `templateText` with every placeholder replaced by `number`, walking user-perceived
// characters:
//   "{N}"            the number in plain decimal;
//   "{N:w...}"       the number zero-padded to at least w digits ("%0wd"), where w is the run
//                    of numeric characters after ":" (ASCII digits; a run that is empty, holds
//                    any other numeric character or overflows counts as 0; capped at
//                    kMaxNumberTemplateWidth). Characters between the run and the next "}" are
//                    dropped with the placeholder.
// Anything that is not a complete placeholder ("{n}", "{N", "{N:3" with no "}" after the run)
// is copied unchanged. Never fails.
std::string expandNumberTemplate(std::int64_t number, std::string_view templateText);

}  // namespace dz::model
