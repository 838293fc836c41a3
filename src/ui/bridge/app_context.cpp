#include "ui/bridge/app_context.h"

#include <QtGlobal>

#include "platform/image_picker.h"
#include "platform/url_opener.h"

namespace dz::ui {

AppContext::AppContext(std::shared_ptr<state::AppState> app,
                       std::shared_ptr<printing::PrinterManager> printer, QObject* parent)
    : QObject(parent), app_(std::move(app)), printer_(std::move(printer)) {}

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
