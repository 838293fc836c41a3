#pragma once
// Whether a sync token grants the rep the purchase permission. Pure; safe from any thread.
#include <string_view>

namespace dz::services::connector {

// True when the token's payload (its second non-empty piece between full stops, Base64url with or
// without fill) decodes to a JSON object whose "can_purchase" is the string "1"; false in every
// other case (no payload piece, bad Base64, not an object, the key missing or holding anything
// else: true, the number 1, other strings, null). The signature is not checked: the platform
// checks the permission again on every purchase; this only decides what the app offers.
bool canPurchaseClaim(std::string_view token);

}  // namespace dz::services::connector
