/*
 * Turns a sync failure into one JSON POST and reduces the outcome to a yes or no. sendErrorReport
 * checks the local conditions first, then waits for a token, and only then reads the context and
 * encodes it through errorReportBody, so the figures are those of the moment of sending. A failed
 * or refused request ends in false, while a cancelled one is passed on to the caller.
 */
#include "state/error_report.h"

#include <chrono>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "state/app_state.h"
#include "state/photo_upload.h"

namespace dz::state {

std::string appVersionText(const std::optional<std::string>& shortVersion,
                           const std::optional<std::string>& build) {
  return shortVersion.value_or("?") + " (" + build.value_or("?") + ")";
}

std::optional<std::string> errorReportBody(const std::string& message,
                                           const ErrorReportContext& context) {
  // Building the value doesn't check the encoding of the strings; dump() does, and throws on bytes
  // that are not UTF-8. That is why the try surrounds the dump.
  const nlohmann::json report = {
      {"app", "dazoru-commerce-ios"},
      {"kind", "sync_failure"},
      {"message", message},
      {"context",
       {{"last_sync", context.lastSync},
        {"queue_count", context.queueCount},
        {"dead_letter_count", context.deadLetterCount},
        {"app_version", context.appVersion},
        {"os", context.os},
        {"device", context.device}}},
  };
  try {
    return report.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a text that is not valid UTF-8
  }
}

// `access` is held by reference across the suspensions and must outlive the coroutine; the other
// arguments are taken by value and live in its frame.
boost::asio::awaitable<bool> sendErrorReport(const services::PlatformAccess& access,
                                             std::string url, std::optional<std::string> message,
                                             std::function<ErrorReportContext()> context) {
  if (!message || !access.backendConfigured()) co_return false;
  auto token = co_await services::currentAccessToken(access);
  if (!token) co_return false;  // no token, no report; nothing worth a log line

  // A report that cannot be serialised is not sent at all: an empty POST would only be
  // rejected, or worse, accepted as a report that says nothing.
  auto body = errorReportBody(*message, context());
  if (!body) {
    appStateLog().error("error-report not sent: the report cannot be encoded as JSON");
    co_return false;
  }

  engine::http::HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.timeout = std::chrono::seconds(60);
  request.headers = {{"Authorization", "Bearer " + token->accessToken},
                     {"Content-Type", "application/json"}};
  request.body = std::move(*body);
  int status = 0;
  try {
    auto exchange = co_await access.session->start(std::move(request));
    status = exchange->response().status;
  } catch (...) {
    const auto error = std::current_exception();
    // Rethrown before anything is logged, so a cancelled send isn't taken for a failed one.
    if (engine::isCancellation(error)) throw;
    appStateLog().error("error-report send failed: " + engine::errorDescription(error));
    co_return false;
  }
  // The status alone decides, so a redirect such as 302 that arrives here counts as a rejection.
  if (status >= 200 && status <= 299) co_return true;
  appStateLog().error("error-report rejected: HTTP " + std::to_string(status));
  co_return false;
}

}  // namespace dz::state
