/*
 * Derives the banner's text, count and visibility from the app state on every read, keeping only
 * the dismissal itself; a single changed() makes QML read them again.
 */
#include "ui/shell/image_sync_banner_model.h"

#include "state/app_state.h"
#include "ui/kit/qt_text.h"
#include "ui/shell/shell_rules.h"
#include "ui/shell/shell_texts.h"

namespace dz::ui {

ImageSyncBannerModel::ImageSyncBannerModel(QObject* parent) : ViewModel(parent) {}

ImageSyncBannerModel::~ImageSyncBannerModel() = default;

void ImageSyncBannerModel::attach(AppContext& context) {
  auto& s = context.app();
  bridge_.watch([this] { emit changed(); }, s.imageCacheRemaining, s.reachable);
  // Bindings read before attachment hold defaults (empty text, 0) and need this refresh.
  emit changed();
}

bool ImageSyncBannerModel::shown() const { return !dismissed_ && !text().isEmpty(); }

QString ImageSyncBannerModel::text() const {
  if (!attached()) return {};
  const auto text = imageSyncBannerText(appContext()->app().imageCacheRemaining.get(), reachable());
  return text ? toQString(*text) : QString();
}

bool ImageSyncBannerModel::reachable() const {
  // Unattached counts as reachable, so the warn colours wait for real state.
  return !attached() || appContext()->app().reachable.get();
}

int ImageSyncBannerModel::remaining() const {
  return attached() ? static_cast<int>(appContext()->app().imageCacheRemaining.get()) : 0;
}

QString ImageSyncBannerModel::closeLabel() const { return toQString(shell_texts::kClose); }

void ImageSyncBannerModel::dismiss() {
  if (dismissed_) return;
  // Pins shown() to false, while text() and remaining() keep following the state.
  dismissed_ = true;
  emit changed();
}

}  // namespace dz::ui
