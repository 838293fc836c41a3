/*
 * Converts tenant settings to and from JSON, stores and restores them through the preferences, and
 * holds the process-wide current settings and logo. Reading looks a key up as required or
 * optional, then checks its type, and throws a JSON exception on a mismatch; restoreTenantSettings
 * turns that exception into defaults, while a direct conversion lets it through. The current
 * values live in function-local statics that the setters overwrite in place, so a reference
 * obtained earlier shows the new values.
 */
#include "model/tenant_settings.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "model/text_units.h"
#include "platform/preferences.h"

namespace dz::model {

namespace {

using Json = nlohmann::json;

// Throws a type that derives from Json::exception, which is what restoreTenantSettings catches.
// Being noreturn, it lets readInteger end on this call without a return value.
[[noreturn]] void failKey(const Json& json, const char* key, const char* expected) {
  throw Json::type_error::create(302, std::string("TenantSettings: \"") + key + "\" must be " +
                                          expected, &json);
}

// A required key: present, not null, of the field's type.
const Json& required(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) {
    throw Json::out_of_range::create(403, std::string("TenantSettings: \"") + key + "\" missing",
                                     &json);
  }
  return *it;
}

// An optional key: nullptr when missing or null.
const Json* optional(const Json& json, const char* key) {
  const auto it = json.find(key);
  return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::string readString(const Json& value, const char* key) {
  if (!value.is_string()) failKey(value, key, "a string");
  return value.get<std::string>();
}

bool readBool(const Json& value, const char* key) {
  if (!value.is_boolean()) failKey(value, key, "a boolean");
  return value.get<bool>();
}

// Integers count as numbers too, so an increment written as 1 reads as 1.0.
double readDouble(const Json& value, const char* key) {
  if (!value.is_number()) failKey(value, key, "a number");
  return value.get<double>();
}

// An integer, also when written with a fraction of zero ("2.0"), as long as it fits 64 bits.
std::int64_t readInteger(const Json& value, const char* key) {
  if (value.is_number_integer()) {
    // The parser keeps non-negative integers as unsigned, so a value such as 2^63 can arrive here.
    // Without the check it would turn negative in the conversion below.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      failKey(value, key, "a 64-bit integer");
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because 2^63
    // itself does not fit, and the cast would be undefined outside the range. 2.0 passes and 2.5
    // fails the trunc test; NaN fails it as well, and the infinities fail the bounds.
    if (std::trunc(number) == number && number >= -9.2233720368547758e18 &&
        number < 9.2233720368547758e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  failKey(value, key, "an integer");
}

// A missing or null key leaves the field alone, so the default of a fresh TenantSettings survives.
// A key that is present with the wrong type still throws.
void readOptionalString(const Json& json, const char* key, std::string& field) {
  if (const Json* value = optional(json, key)) field = readString(*value, key);
}

void readOptionalBool(const Json& json, const char* key, bool& field) {
  if (const Json* value = optional(json, key)) field = readBool(*value, key);
}

// Fields other than these three keep the defaults of TenantSettings.
TenantSettings preset(std::string locale, std::string currency, bool rtl) {
  TenantSettings settings;
  settings.localeIdentifier = std::move(locale);
  settings.currency = std::move(currency);
  settings.rtl = rtl;
  return settings;
}

// The keys are the same four locales that presets() builds. A preset added there without a row
// here gets its bare identifier from presetRegionName.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRegionNames{{
    {"ar_PS", "\u0641\u0644\u0633\u0637\u064A\u0646"},  // فلسطين
    {"ar_EG", "\u0645\u0635\u0631"},                    // مصر
    {"ar_JO", "\u0627\u0644\u0623\u0631\u062F\u0646"},  // الأردن
    {"en_US", "English (US)"},
}};

// Created with default settings on first use, so it can be called during the static initialisation
// of other files.
TenantSettings& currentSettings() {
  static TenantSettings settings;
  return settings;
}

std::optional<std::string>& currentLogoBytes() {
  static std::optional<std::string> logo;
  return logo;
}

}  // namespace

// Trims a copy and leaves the stored name as it is. A name made of white space alone gives
// nullopt, just as an empty one does.
std::optional<std::string> TenantSettings::displayWorkspaceName() const {
  std::string trimmed = trimWhitespaceAndNewlines(workspaceName);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Built once on the first call; the reference stays valid for the rest of the process.
const std::vector<TenantSettings>& TenantSettings::presets() {
  static const std::vector<TenantSettings> presets{
      preset("ar_PS", "\u20AA", true),              // ₪
      preset("ar_EG", "\u062C.\u0645", true),       // ج.م
      preset("ar_JO", "\u062F.\u0623", true),       // د.أ
      preset("en_US", "$", false),
  };
  return presets;
}

const TenantSettings& TenantSettings::current() { return currentSettings(); }

void TenantSettings::setCurrent(TenantSettings settings) {
  currentSettings() = std::move(settings);
}

const std::optional<std::string>& TenantSettings::currentLogo() { return currentLogoBytes(); }

void TenantSettings::setCurrentLogo(std::optional<std::string> logo) {
  currentLogoBytes() = std::move(logo);
}

// Texts go through canonicalEquals rather than a byte comparison, while flags and numbers must
// match exactly. The fields are listed by hand, so a new one has to be added here, in to_json and
// in from_json, or a change to it goes unnoticed or is lost on saving.
bool operator==(const TenantSettings& a, const TenantSettings& b) {
  return canonicalEquals(a.workspaceName, b.workspaceName) &&
         canonicalEquals(a.localeIdentifier, b.localeIdentifier) &&
         canonicalEquals(a.currency, b.currency) && a.rtl == b.rtl &&
         a.showReceiptName == b.showReceiptName && a.showReceiptLogo == b.showReceiptLogo &&
         canonicalEquals(a.boundLocationId, b.boundLocationId) &&
         canonicalEquals(a.contactEmail, b.contactEmail) &&
         canonicalEquals(a.contactPhone, b.contactPhone) &&
         canonicalEquals(a.businessAddress, b.businessAddress) &&
         canonicalEquals(a.taxNumber, b.taxNumber) &&
         canonicalEquals(a.receiptFooter, b.receiptFooter) &&
         canonicalEquals(a.timezone, b.timezone) &&
         canonicalEquals(a.orderNumberFormat, b.orderNumberFormat) &&
         canonicalEquals(a.paymentNumberFormat, b.paymentNumberFormat) &&
         a.roundingIncrement == b.roundingIncrement &&
         canonicalEquals(a.roundingMode, b.roundingMode) &&
         a.currencyDecimals == b.currencyDecimals;
}

// The match is exact, byte for byte: "ar_PS" finds its name, but "ar-PS" finds none and comes back
// unchanged.
std::string presetRegionName(std::string_view localeIdentifier) {
  for (const auto& [locale, name] : kRegionNames) {
    if (locale == localeIdentifier) return std::string(name);
  }
  return std::string(localeIdentifier);
}

// from_json reads a stored workspace name equal to one of these as no name, so changing the list
// changes how existing settings are read.
const std::vector<std::string>& sampleWorkspaceNames() {
  static const std::vector<std::string> names{
      "\u062A\u062C\u0627\u0631\u0629 \u0643\u0650\u0646\u0652\u062F\u0627\u0631",  // تجارة كِنْدار
      "Derera Trading",
  };
  return names;
}

// Compares the whole language part, not a prefix: "ar_PS" gives "ar" and "_HE-il" gives "he", but
// "arn" does not match. A text that is empty or holds separators alone is left to right.
bool isRightToLeftLanguage(std::string_view localeIdentifier) {
  const std::string lower = lowercased(localeIdentifier);
  const std::size_t start = lower.find_first_not_of("_-");
  if (start == std::string::npos) return false;
  // With no further separator end is npos, and substr cuts the oversized length at the end of the
  // text. The view points into lower, which must outlive it.
  const std::size_t end = lower.find_first_of("_-", start);
  const std::string_view language = std::string_view(lower).substr(start, end - start);
  return language == "ar" || language == "he" || language == "iw" || language == "fa" ||
         language == "ur";
}

// The four keys that from_json requires are written even when their values are empty, so settings
// without a workspace name can still be read back.
void to_json(nlohmann::json& json, const TenantSettings& s) {
  json = Json{
      {"workspaceName", s.workspaceName},
      {"localeIdentifier", s.localeIdentifier},
      {"currency", s.currency},
      {"rtl", s.rtl},
      {"showReceiptName", s.showReceiptName},
      {"showReceiptLogo", s.showReceiptLogo},
      {"boundLocationId", s.boundLocationId},
      {"contactEmail", s.contactEmail},
      {"contactPhone", s.contactPhone},
      {"businessAddress", s.businessAddress},
      {"taxNumber", s.taxNumber},
      {"receiptFooter", s.receiptFooter},
      {"timezone", s.timezone},
      {"orderNumberFormat", s.orderNumberFormat},
      {"paymentNumberFormat", s.paymentNumberFormat},
      {"roundingIncrement", s.roundingIncrement},
      {"roundingMode", s.roundingMode},
      {"currencyDecimals", s.currencyDecimals},
  };
}

void from_json(const nlohmann::json& json, TenantSettings& out) {
  if (!json.is_object()) {
    throw Json::type_error::create(302, "TenantSettings must be a JSON object", &json);
  }
  // Decode into a fresh value so a failure leaves nothing half-read in `out`.
  TenantSettings s;
  s.workspaceName = readString(required(json, "workspaceName"), "workspaceName");
  // A sample name becomes empty, which makes displayWorkspaceName return nullopt, so such a name
  // does not survive a save and restore. After clearing, the loop goes on with an empty text,
  // which equals no sample.
  for (const std::string& sample : sampleWorkspaceNames()) {
    if (canonicalEquals(s.workspaceName, sample)) s.workspaceName.clear();
  }
  s.localeIdentifier = readString(required(json, "localeIdentifier"), "localeIdentifier");
  s.currency = readString(required(json, "currency"), "currency");
  s.rtl = readBool(required(json, "rtl"), "rtl");
  // From here on a key may be absent or null, so settings stored without it still load.
  readOptionalBool(json, "showReceiptName", s.showReceiptName);
  readOptionalBool(json, "showReceiptLogo", s.showReceiptLogo);
  readOptionalString(json, "boundLocationId", s.boundLocationId);
  readOptionalString(json, "contactEmail", s.contactEmail);
  readOptionalString(json, "contactPhone", s.contactPhone);
  readOptionalString(json, "businessAddress", s.businessAddress);
  readOptionalString(json, "taxNumber", s.taxNumber);
  readOptionalString(json, "receiptFooter", s.receiptFooter);
  readOptionalString(json, "timezone", s.timezone);
  readOptionalString(json, "orderNumberFormat", s.orderNumberFormat);
  readOptionalString(json, "paymentNumberFormat", s.paymentNumberFormat);
  if (const Json* value = optional(json, "roundingIncrement")) {
    s.roundingIncrement = readDouble(*value, "roundingIncrement");
  }
  readOptionalString(json, "roundingMode", s.roundingMode);
  if (const Json* value = optional(json, "currencyDecimals")) {
    // 2 and 2.0 both read as 2, while 2.5 throws.
    s.currencyDecimals = readInteger(*value, "currencyDecimals");
  }
  out = std::move(s);
}

TenantSettings restoreTenantSettings(const platform::Preferences& preferences) {
  const std::optional<Json> stored = preferences.get(kTenantSettingsKey);
  if (!stored) return TenantSettings{};
  // A missing required key, a wrong type and a value that is not an object all end in the catch.
  // One bad field discards the whole stored value: a currencyDecimals stored as text also brings
  // the locale and currency back to their defaults.
  try {
    return stored->get<TenantSettings>();
  } catch (const Json::exception&) {
    return TenantSettings{};  // unreadable settings give way to the defaults, silently
  }
}

// The conversion runs through to_json, and the key is the one restoreTenantSettings reads.
void persistTenantSettings(platform::Preferences& preferences, const TenantSettings& settings) {
  preferences.set(kTenantSettingsKey, Json(settings));
}

}  // namespace dz::model
