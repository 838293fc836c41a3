#pragma once
// Base64 texts (RFC 4648): the standard alphabet with "=" fill, and the URL-safe form without
// fill that OAuth and JSON web tokens use. Pure functions; safe from any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dz::model {

// Standard Base64 with "=" fill and no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// The bytes of standard Base64 text, or nullopt when the text is not exactly that: a length
// that is a multiple of four, only characters of the alphabet, and at most two "=" at the end.
// White space and line breaks are not accepted.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// Base64url without fill: standard Base64 with "+" written "-", "/" written "_" and every "="
// removed; ceil(4n / 3) characters for n bytes.
std::string base64UrlEncode(std::span<const std::uint8_t> bytes);

// The bytes of a Base64url text that may lack its fill, as token payloads carry it: "-" and "_"
// become "+" and "/", "=" is appended up to a multiple of four, and the result is decoded by
// base64Decode. A text of length 4k + 1 cannot be valid and gives nullopt.
std::optional<std::vector<std::uint8_t>> base64UrlDecode(std::string_view text);

}  // namespace dz::model
