/*
 * Looks up a screen's texts and path by its page key, and sets up the web view once both the page
 * and the context are there. setPage() and attach() may come in either order: both call
 * configureWhenReady(), which does nothing until its conditions hold and nothing again after the
 * set-up. The controller's loading and failure signals are passed on as the model's own, and
 * retry() drives a reload through a counter shared with the controller.
 */
#include "ui/admin/admin_web_screen_model.h"

#include <QDebug>

#include <memory>

#include "state/app_state.h"
#include "ui/kit/qt_text.h"

namespace dz::ui {
namespace {

// Returns null for an unknown key, the empty one included; setPage() relies on this to refuse bad
// names.
const admin_texts::AdminWebPage* pageNamed(const QString& key) {
  for (const auto* page : {&admin_texts::kReceiving, &admin_texts::kReports,
                           &admin_texts::kCommerceSettings}) {
    if (key == toQString(page->key)) return page;
  }
  return nullptr;
}

// The unlocked rep's access token, while the app state lives. Parameters are copied into the
// coroutine, so it never refers back to the closure that started it.
boost::asio::awaitable<std::optional<std::string>> accessTokenOf(
    std::weak_ptr<state::AppState> weak) {
  // The strong pointer stays in the coroutine's frame, so the app state cannot go away while the
  // token is awaited.
  auto state = weak.lock();
  if (!state) co_return std::nullopt;
  co_return co_await state->currentAccessToken();
}

}  // namespace

AdminWebScreenModel::AdminWebScreenModel(QObject* parent)
    : ViewModel(parent), web_(new PlatformWebViewController(this)) {
  // stateChanged is the notifier of spinnerVisible, which depends on both loading and failure, so
  // both handlers must emit it.
  connect(web_, &PlatformWebViewController::isLoadingChanged, this, [this] {
    emit isLoadingChanged();
    emit stateChanged();
  });
  connect(web_, &PlatformWebViewController::loadFailedChanged, this, [this] {
    emit loadFailedChanged();
    emit stateChanged();
  });
}

// A refused page leaves `page_` as it was and emits nothing. Until the web view is configured, one
// known page may still replace another.
void AdminWebScreenModel::setPage(const QString& page) {
  if (page == page_) return;
  if (pageNamed(page) == nullptr) {
    qWarning("AdminWebScreenModel: no admin page %s", qPrintable(page));
    return;
  }
  if (web_->configured()) {
    qWarning("AdminWebScreenModel: the page of an open screen does not change");
    return;
  }
  page_ = page;
  emit pageChanged();
  configureWhenReady();
}

// Until a page is set, the texts are those of kReceiving, so the properties can be read at any
// time.
const admin_texts::AdminWebPage& AdminWebScreenModel::texts() const {
  const auto* page = pageNamed(page_);
  return page != nullptr ? *page : admin_texts::kReceiving;
}

QString AdminWebScreenModel::title() const { return toQString(texts().title); }
QString AdminWebScreenModel::loadingText() const { return toQString(texts().loadingText); }
QString AdminWebScreenModel::failureTitle() const { return toQString(texts().failureTitle); }
QString AdminWebScreenModel::failureHint() const { return toQString(admin_texts::kFailureHint); }
QString AdminWebScreenModel::retryTitle() const { return toQString(admin_texts::kRetry); }
QString AdminWebScreenModel::retryAccessibleName() const {
  return toQString(texts().retryAccessibleName);
}
QString AdminWebScreenModel::closeTitle() const { return toQString(admin_texts::kClose); }

// When the page was set first, this call does the set-up, so attached() must already be true here.
void AdminWebScreenModel::attach(AppContext&) { configureWhenReady(); }

void AdminWebScreenModel::configureWhenReady() {
  // The check of `page_` also keeps the fallback in texts() from opening the purchases page by
  // default.
  if (page_.isEmpty() || !attached() || web_->configured()) return;
  AppContext& context = *appContext();
  const auto& page = texts();
  std::shared_ptr<state::AppState> app = context.appPtr();
  PlatformWebViewController::Options options;
  options.url = QUrl(QString::fromStdString(
      std::string(app->runtime().endpoints->webviewSessionURL(page.path).buffer())));
  // Held weakly: a load that outlives the app state goes without a token.
  std::weak_ptr<state::AppState> weak = app;
  options.tokenProvider = [weak] { return accessTokenOf(weak); };
  options.executor = app->runtime().mainExecutor;
  // Passing the current counter takes in any retry() made before the set-up.
  options.reloadToken = reloadToken_;
  options.enableDocumentScan = page.documentScan;
  options.urlOpener = context.urlOpener().get();
  options.documentCamera = context.documentCamera();
  web_->configure(std::move(options));
}

// The counter only grows, so each retry hands the controller a value it has not had before.
void AdminWebScreenModel::retry() {
  ++reloadToken_;
  emit reloadTokenChanged();
  web_->setReloadToken(reloadToken_);
}

}  // namespace dz::ui
