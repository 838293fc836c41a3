#include "ui/bridge/app_context.h"

#include <QtGlobal>

#include "model/tenant_settings.h"
#include "platform/image_picker.h"
#include "platform/url_opener.h"
#include "state/app_state.h"
#include "ui/kit/view_kit.h"

namespace dz::ui {

AppContext::AppContext(std::shared_ptr<state::AppState> app,
                       std::shared_ptr<printing::PrinterManager> printer, QObject* parent)
    : QObject(parent), app_(std::move(app)), printer_(std::move(printer)) {
  if (!app_) return;
  // The app state replaces the process-wide settings in its own observer of `tenant`, made
  // with the state and so called before this one: the kit reads the new value.
  tenantFollower_ = app_->tenant.observe(
      [](const model::TenantSettings&) { ViewKit::instance().notifyTenantChanged(); });
  // The settings this state restored, rather than those of a state before it.
  ViewKit::instance().notifyTenantChanged();
}

AppContext::~AppContext() = default;

void AppContext::setImagePicker(std::shared_ptr<platform::ImagePicker> picker) {
  imagePicker_ = std::move(picker);
}

void AppContext::setUrlOpener(std::shared_ptr<platform::UrlOpener> opener) {
  urlOpener_ = std::move(opener);
}

void AppContext::setCamera(std::shared_ptr<QObject> camera) {
  if (camera_ == camera) return;
  camera_ = std::move(camera);
  emit cameraChanged();
}

void ViewModel::setContext(QObject* context) {
  auto* typed = qobject_cast<AppContext*>(context);
  if (typed == nullptr || typed == context_) return;
  if (context_ != nullptr) {
    qWarning("%s: the context of a view-model is set once", metaObject()->className());
    return;
  }
  context_ = typed;
  // The bridge's observers would otherwise keep calling into a view-model left without a context.
  connect(typed, &QObject::destroyed, this, [this] { bridge_.disconnectAll(); });
  attach(*typed);
  emit contextChanged();
}

}  // namespace dz::ui
