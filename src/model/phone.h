#pragma once
// Customers' phone numbers as the reps type them, turned into the bare international digits
// that the messaging app's click-to-chat link needs. Palestinian national numbers are
// ambiguous between the calling codes +970 and +972; isLocalPSNumber tells the screen to let
// the rep choose. Pure; safe from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace dz::model {

// The host of the click-to-chat web link.
inline constexpr std::string_view kClickToChatHost = "wa.me";

// The ASCII digits of `phone`, in order (other characters, Arabic-Indic digits included, are
// dropped), without a leading international "00" prefix.
std::string phoneDigits(std::string_view phone);

// True when the number already carries a country code: it starts with "+" after white space
// and line breaks, or its ASCII digits start with "00".
bool isInternationalNumber(std::string_view phone);

// The country calling code of the locale's region ("970" for "ar_PS", "1" for "en_US"); nullopt
// when the locale has no region or the region is not one the app knows.
std::optional<std::string> dialCode(std::string_view localeIdentifier);

// The digits to put into the link: unchanged when the number is international or no code is
// given; otherwise a leading national "0" is replaced by the code, digits that already start
// with "970", "972" or the code stay, and any others get the code in front.
std::string internationalPhoneDigits(std::string_view phone,
                                     const std::optional<std::string>& callingCode);

// True when the locale's region is PS and the number is a national one (not international,
// digits not starting with "970" or "972"), so the rep must pick +970 or +972.
bool isLocalPSNumber(std::string_view localeIdentifier, std::string_view phone);

// "https://wa.me/<digits>?text=<message>", the message percent-encoded for a query value with
// "&", "+", "=" and "?" always encoded. nullopt when `digits` holds no ASCII digit.
std::optional<std::string> whatsAppURL(std::string_view digits, std::string_view message);

}  // namespace dz::model
