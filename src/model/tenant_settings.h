#pragma once
// The store-wide configuration of the business using the device: name, locale and currency,
// reading direction, what receipts show, contact and tax details, time zone, number templates
// and cash rounding. It starts from built-in defaults, is kept in the preferences as JSON, can
// be switched to a region preset and is refreshed from the synced store-settings row.
//
// TenantSettings is a plain value; copies may go to any thread. The process-wide current value
// (TenantSettings::current) is read and written on the main executor only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/unicode_text.h"

namespace dz::platform {
class Preferences;
}

namespace dz::model {

// The preference key under which the settings are kept as a JSON object.
inline constexpr const char* kTenantSettingsKey = "dazoruCommerce.tenant";

struct TenantSettings {
  std::string workspaceName;                   // business name for headers and receipts
  std::string localeIdentifier = "ar_PS";      // interface and formatting locale
  std::string currency = "\u20AA";             // symbol written after amounts
  bool rtl = true;                             // lay the interface out right to left
  bool showReceiptName = true;
  bool showReceiptLogo = true;
  std::string boundLocationId;                 // the van this device is bound to; empty: none
  std::string contactEmail;
  std::string contactPhone;
  std::string businessAddress;
  std::string taxNumber;
  std::string receiptFooter;
  std::string timezone;                        // business time zone; empty: the device's
  std::string orderNumberFormat = "ORD-{N}";   // see expandNumberTemplate
  std::string paymentNumberFormat = "PAY-{N}";
  double roundingIncrement = 0;                // cash-rounding step; 0: none
  std::string roundingMode = "nearest";        // see parseRoundingMode
  std::int64_t currencyDecimals = 2;           // fraction digits shown for amounts

  // workspaceName without white space and line breaks at either end; nullopt when nothing is
  // left.
  std::optional<std::string> displayWorkspaceName() const;

  // These settings refreshed from a synced store-settings row (any type with the row's fields:
  // companyName, defaultLocale, defaultCurrency, showReceiptName, showReceiptLogo,
  // contactEmail, contactPhone, businessAddress, taxNumber, receiptFooter, timezone,
  // orderNumberFormat, paymentNumberFormat, roundingIncrement, roundingMode,
  // currencyDecimals). The name always follows the row (trimmed); the receipt switches always
  // follow it; the other texts follow it, untrimmed, only where the row's text is not blank; a
  // new locale also sets rtl; the increment only when above 0 and the decimals only when at
  // least 1. boundLocationId is never touched. Pure.
  template <typename SettingsRow>
  TenantSettings applyingSyncedSettings(const SettingsRow& row) const;

  // The four region presets, in order: Palestine (equal to the defaults), Egypt, Jordan and
  // English (US).
  static const std::vector<TenantSettings>& presets();

  // The process-wide settings, the defaults until replaced. Main executor only.
  static const TenantSettings& current();
  static void setCurrent(TenantSettings settings);

  // The process-wide receipt logo (the store logo's bytes as received), absent until set. Main
  // executor only.
  static const std::optional<std::string>& currentLogo();
  static void setCurrentLogo(std::optional<std::string> logo);

  // All eighteen fields; texts by canonical equivalence.
  friend bool operator==(const TenantSettings& a, const TenantSettings& b);
};

// The region name the settings screen shows for a preset's locale ("فلسطين", ...); any other
// identifier is returned unchanged.
std::string presetRegionName(std::string_view localeIdentifier);

// The business names of the seeded demonstration data. A decoded workspaceName equal to one of
// them (canonically, untrimmed) is read as empty.
const std::vector<std::string>& sampleWorkspaceNames();

// True when the locale's language (the first piece of the lower-cased identifier split at "_"
// and "-") is written right to left: "ar", "he", "iw", "fa" or "ur".
bool isRightToLeftLanguage(std::string_view localeIdentifier);

// JSON form: one object keyed by the field names. Encoding writes all eighteen keys. Decoding
// requires workspaceName, localeIdentifier, currency (strings) and rtl (boolean); any other key
// may be missing or null and then takes its default; a present value of the wrong type, or a
// missing or null required key, fails the whole decoding with a nlohmann::json::exception.
// Unknown keys are ignored.
void to_json(nlohmann::json& json, const TenantSettings& settings);
void from_json(const nlohmann::json& json, TenantSettings& settings);

// The settings kept under kTenantSettingsKey, or the defaults when the key is missing or its
// value cannot be decoded (not reported: a bad value simply gives way to the defaults).
TenantSettings restoreTenantSettings(const platform::Preferences& preferences);

// Writes the JSON form of `settings` under kTenantSettingsKey.
void persistTenantSettings(platform::Preferences& preferences, const TenantSettings& settings);

template <typename SettingsRow>
TenantSettings TenantSettings::applyingSyncedSettings(const SettingsRow& row) const {
  const auto nonBlank = [](const std::string& text) {
    return !trimWhitespaceAndNewlines(text).empty();
  };
  const auto takeNonBlank = [&](std::string& field, const std::string& value) {
    if (nonBlank(value)) field = value;
  };

  TenantSettings merged = *this;
  merged.workspaceName = trimWhitespaceAndNewlines(row.companyName);
  if (nonBlank(row.defaultLocale)) {
    merged.localeIdentifier = row.defaultLocale;
    merged.rtl = isRightToLeftLanguage(row.defaultLocale);
  }
  takeNonBlank(merged.currency, row.defaultCurrency);
  merged.showReceiptName = row.showReceiptName;
  merged.showReceiptLogo = row.showReceiptLogo;
  takeNonBlank(merged.contactEmail, row.contactEmail);
  takeNonBlank(merged.contactPhone, row.contactPhone);
  takeNonBlank(merged.businessAddress, row.businessAddress);
  takeNonBlank(merged.taxNumber, row.taxNumber);
  takeNonBlank(merged.receiptFooter, row.receiptFooter);
  takeNonBlank(merged.timezone, row.timezone);
  takeNonBlank(merged.orderNumberFormat, row.orderNumberFormat);
  takeNonBlank(merged.paymentNumberFormat, row.paymentNumberFormat);
  takeNonBlank(merged.roundingMode, row.roundingMode);
  if (row.roundingIncrement > 0) merged.roundingIncrement = row.roundingIncrement;
  if (row.currencyDecimals >= 1) merged.currencyDecimals = row.currencyDecimals;
  return merged;
}

}  // namespace dz::model
