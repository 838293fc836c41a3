#pragma once
// The rep's purchase permission as the platform writes it into the access token.
#include <string_view>

namespace dz::state {

// True when the payload of the JSON web token `accessToken` (its second non-empty piece between
// full stops, Base64url with or without fill) is a JSON object whose member "can_purchase" is
// the JSON string "1". Every other value (true, the number 1, other strings, null), a missing
// member and any malformed token give false. The signature is not checked: the platform checks
// the permission again on every purchase; this only decides what the app offers. Pure.
bool canPurchaseClaim(std::string_view accessToken);

}  // namespace dz::state
