#pragma once
// AdminWebScreenModel: the view-model of the three admin web screens (purchases, reports,
// store settings). `page` picks the screen ("purchases", "reports" or "settings"); the model
// gives its texts, owns its platform web view (signed in with the unlocked rep's access token,
// document scanning on for purchases and settings) and its state: loading, failed, and the
// reload counter that retry() moves.
//
// The web view is set up once both `page` and the context are known; the page does not change
// after that. GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/admin/admin_texts.h"
#include "ui/admin/platform_web_view.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

class AdminWebScreenModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // "purchases", "reports" or "settings"; set once.
  Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(QString title READ title NOTIFY pageChanged)
  // The spinner's accessibility label.
  Q_PROPERTY(QString loadingText READ loadingText NOTIFY pageChanged)
  Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY pageChanged)
  Q_PROPERTY(QString failureHint READ failureHint CONSTANT)
  Q_PROPERTY(QString retryTitle READ retryTitle CONSTANT)
  Q_PROPERTY(QString retryAccessibleName READ retryAccessibleName NOTIFY pageChanged)
  Q_PROPERTY(QString closeTitle READ closeTitle CONSTANT)
  // Whether the page's file inputs are filled from the document camera.
  Q_PROPERTY(bool documentScan READ documentScan NOTIFY pageChanged)
  // The web view's controller, for PlatformWebView.qml.
  Q_PROPERTY(QObject* web READ web CONSTANT)
  // The state: loading (initially), loaded, or failed; the spinner shows while loading and not
  // failed, the failure card while failed.
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
  Q_PROPERTY(bool spinnerVisible READ spinnerVisible NOTIFY stateChanged)
  Q_PROPERTY(qint64 reloadToken READ reloadToken NOTIFY reloadTokenChanged)

 public:
  explicit AdminWebScreenModel(QObject* parent = nullptr);

  QString page() const { return page_; }
  void setPage(const QString& page);
  QString title() const;
  QString loadingText() const;
  QString failureTitle() const;
  QString failureHint() const;
  QString retryTitle() const;
  QString retryAccessibleName() const;
  QString closeTitle() const;
  bool documentScan() const { return texts().documentScan; }
  QObject* web() const { return web_; }
  PlatformWebViewController& webView() const { return *web_; }
  bool isLoading() const { return web_->isLoading(); }
  bool loadFailed() const { return web_->loadFailed(); }
  bool spinnerVisible() const { return isLoading() && !loadFailed(); }
  qint64 reloadToken() const { return reloadToken_; }

  // Loads the start page again: the counter moves by one.
  Q_INVOKABLE void retry();
  // The close button: asks the presenter to dismiss the screen.
  Q_INVOKABLE void close() { emit closeRequested(); }

 signals:
  void pageChanged();
  void isLoadingChanged();
  void loadFailedChanged();
  void stateChanged();
  void reloadTokenChanged();
  void closeRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  const admin_texts::AdminWebPage& texts() const;
  void configureWhenReady();

  QString page_;
  qint64 reloadToken_ = 0;
  PlatformWebViewController* web_;  // a child
};

}  // namespace dz::ui
