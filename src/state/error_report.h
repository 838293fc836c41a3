#pragma once
// The sync-failure report: a JSON object that tells support what went wrong with sync on this
// device, posted with the rep's bearer token to the platform's error-report endpoint. Nothing is
// retried or queued; the caller only learns whether the platform accepted it.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "services/media/platform_access.h"

namespace dz::state {

// The members of the report's "context" object.
struct ErrorReportContext {
  std::string lastSync;  // the "%02d:%02d" time of the last sync, or "—"
  std::int64_t queueCount = 0;
  std::int64_t deadLetterCount = 0;
  std::string appVersion;  // see appVersionText
  std::string os;
  std::string device;
};

// "<short version> (<build>)", each "?" when unknown.
std::string appVersionText(const std::optional<std::string>& shortVersion,
                           const std::optional<std::string>& build);

// The report as compact JSON: "app" "dazoru-commerce-ios", "kind" "sync_failure", "message"
// and "context". Nothing when it cannot be serialised (a text that is not valid UTF-8).
std::optional<std::string> errorReportBody(const std::string& message,
                                           const ErrorReportContext& context);

// Sends the report of `message` to `url`. False without a request when there is no message, no
// backend or no token, or when the body cannot be built (logged); `context` is read once the
// token is at hand. True exactly for a 2xx answer; any other answer logs "error-report rejected:
// HTTP <status>" and a transport failure "error-report send failed: <error>". Throws only
// CancellationError.
boost::asio::awaitable<bool> sendErrorReport(const services::PlatformAccess& access,
                                             std::string url, std::optional<std::string> message,
                                             std::function<ErrorReportContext()> context);

}  // namespace dz::state
