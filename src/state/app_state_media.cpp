// The app state's platform traffic of its own: product photos on their way up, and the
// sync-failure report.
#include <sys/utsname.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/cancellation.h"
#include "model/tenant_slug.h"
#include "state/app_state.h"
#include "state/error_report.h"

namespace dz::state {

namespace asio = boost::asio;

namespace {

// The current rep's access token: nothing without a rep, without a token, or when the token
// cannot be had (the failure is not passed on: an upload then simply waits for its next pass).
asio::awaitable<std::optional<services::RepAccessToken>> currentRepToken(
    std::weak_ptr<AppState> weak) {
  auto self = weak.lock();
  if (!self) co_return std::nullopt;
  const auto repId = self->currentAgentId.get();
  if (!repId) co_return std::nullopt;
  std::optional<std::string> token;
  try {
    token = co_await self->auth->accessToken(*repId);
  } catch (...) {
    if (engine::isCancellation(std::current_exception())) throw;
    co_return std::nullopt;
  }
  if (!token) co_return std::nullopt;
  co_return services::RepAccessToken{*repId, *token};
}

// "<system> <release>" of the running kernel, such as "Linux 6.1.0"; "?" when unknown.
std::string operatingSystem() {
  utsname name{};
  if (uname(&name) != 0) return "?";
  return std::string(name.sysname) + " " + name.release;
}

}  // namespace

services::PlatformAccess AppState::uploadAccess() {
  const auto main = mainExecutor();
  std::weak_ptr<AppState> weak = weak_from_this();
  return services::PlatformAccess{
      // Read on the main executor, where currentAgentId and the sign-in model live.
      .tokenProvider =
          [main, weak] { return asio::co_spawn(main, currentRepToken(weak), asio::use_awaitable); },
      .reachable = [] { return true; },  // uploads are tried whatever the network says
      .backendConfigured =
          [endpoints = runtime_.endpoints, preferences = ud] {
            return endpoints->isBackendConfigured(model::tenantSlug(*preferences));
          },
      .platformBaseURL = std::string(runtime_.endpoints->platformBaseURL().buffer()),
      .session = runtime_.http,
  };
}

ProductPhotoUploads& AppState::productPhotoUploads() {
  if (!productPhotoUploads_) {
    std::weak_ptr<services::ProductImageStore> images = productImages;
    productPhotoUploads_ = ProductPhotoUploads::create(
        mainExecutor(), uploadAccess(), productImagePending, runtime_.sleeper,
        [images](const std::string& productId) {
          if (auto store = images.lock()) store->invalidate(productId);
        },
        productImageBackoffTasks);
  }
  return *productPhotoUploads_;
}

void AppState::queueProductImage(std::string_view jpeg, const std::string& productId) {
  productPhotoUploads().queueProductImage(jpeg, productId);
}

asio::awaitable<void> AppState::uploadProductImage(std::string productId) {
  co_await productPhotoUploads().uploadProductImage(std::move(productId));
}

void AppState::scheduleProductImageRetry(const std::string& productId) {
  productPhotoUploads().scheduleProductImageRetry(productId);
}

asio::awaitable<void> AppState::uploadPendingProductImages(std::vector<std::string> productIds) {
  co_await productPhotoUploads().uploadPendingProductImages(std::move(productIds));
}

void AppState::retryPendingProductImages() {
  if (!isStoreReady.get() || !sessionReady.get()) return;
  productPhotoUploads().retryPendingProductImages();
}

asio::awaitable<bool> AppState::sendErrorReport() {
  auto self = shared_from_this();
  const auto access = uploadAccess();
  const auto url = std::string(runtime_.endpoints->errorReportsURL().buffer());
  co_return co_await state::sendErrorReport(access, url, lastSyncError.get(), [this] {
    return ErrorReportContext{
        .lastSync = lastSync.get(),
        .queueCount = queueCount.get(),
        .deadLetterCount = pendingDeadLetterCount.get(),
        .appVersion = appVersionText(DZ_APP_VERSION, std::nullopt),
        .os = operatingSystem(),
        .device = runtime_.deviceName,
    };
  });
}

}  // namespace dz::state
