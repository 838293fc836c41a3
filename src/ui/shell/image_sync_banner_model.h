#pragma once
// ImageSyncBannerModel: the one-line strip under the header while product images are still
// downloading ("جارٍ تحميل الصور… N متبقّية") or cannot be downloaded offline ("⚠️ N صورة غير
// محمّلة — …"). Closing it hides it for the life of the model, which is the life of the shell:
// nothing brings it back, neither a new count nor the network returning. GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class ImageSyncBannerModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // The banner is drawn: a text exists and the banner was not closed.
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  // The network is reachable: quiet colours; otherwise the warn colours.
  Q_PROPERTY(bool reachable READ reachable NOTIFY changed)
  // The images still missing; the strip is replaced (not updated) when it changes.
  Q_PROPERTY(int remaining READ remaining NOTIFY changed)
  Q_PROPERTY(bool dismissed READ dismissed NOTIFY changed)
  Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

 public:
  explicit ImageSyncBannerModel(QObject* parent = nullptr);
  ~ImageSyncBannerModel() override;

  bool shown() const;
  QString text() const;
  bool reachable() const;
  int remaining() const;
  bool dismissed() const { return dismissed_; }
  QString closeLabel() const;

  // The close button.
  Q_INVOKABLE void dismiss();

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  bool dismissed_ = false;
};

}  // namespace dz::ui
