#pragma once
// SyncPanelModel: the sync panel under the header's sync pill. It shows the sync state heading,
// the last failure with its retry line and the failure report, the operations set aside (a
// count only), the upload queue or the all-synced state, the image download and "sync now".
//
// The panel is made afresh on every opening, so the report outcome (`reportSent`) starts
// absent. Sending a report clears the outcome at once and shows the answer of the last report
// to finish; any change of the sync error text (also to or from none) clears it again. A
// report still running when the panel closes completes; its answer is dropped.
//
// Counts: the queue and the images through formatNumber (grouped: 1,234); the dead-letter
// count in the locale's digits without grouping, as a localised text writes it.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class SyncPanelModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // The heading (the kit's SyncStateDescription).
  Q_PROPERTY(int code READ code NOTIFY changed)
  Q_PROPERTY(bool willAutoRetry READ willAutoRetry NOTIFY changed)
  Q_PROPERTY(QString lastSync READ lastSync NOTIFY changed)

  // The failure section, while a sync error is recorded.
  Q_PROPERTY(bool failureShown READ failureShown NOTIFY changed)
  Q_PROPERTY(QString failureTitle READ failureTitle CONSTANT)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // "جارٍ إعادة المحاولة…" / "ستتم إعادة المحاولة تلقائيًا" while a retry is scheduled; "" else.
  Q_PROPERTY(QString retryText READ retryText NOTIFY changed)
  Q_PROPERTY(QString reportTitle READ reportTitle CONSTANT)
  Q_PROPERTY(QString reportLabel READ reportLabel CONSTANT)
  // -1 absent (no outcome shown), 0 the last report failed, 1 it was accepted.
  Q_PROPERTY(int reportSent READ reportSent NOTIFY reportSentChanged)
  Q_PROPERTY(QString reportOutcomeText READ reportOutcomeText NOTIFY reportSentChanged)
  Q_PROPERTY(QString reportOutcomeLabel READ reportOutcomeLabel NOTIFY reportSentChanged)

  // The dead-letter section, from 1 operation set aside.
  Q_PROPERTY(bool deadLetterShown READ deadLetterShown NOTIFY changed)
  Q_PROPERTY(QString deadLetterTitle READ deadLetterTitle CONSTANT)
  Q_PROPERTY(QString deadLetterText READ deadLetterText NOTIFY changed)
  Q_PROPERTY(QString deadLetterLabel READ deadLetterLabel NOTIFY changed)

  // Nothing queued, no error, nothing set aside.
  Q_PROPERTY(bool allSynced READ allSynced NOTIFY changed)
  Q_PROPERTY(QString allSyncedTitle READ allSyncedTitle CONSTANT)
  Q_PROPERTY(QString allSyncedSubtitle READ allSyncedSubtitle CONSTANT)
  // The queue section, from 1 queued change.
  Q_PROPERTY(bool queueShown READ queueShown NOTIFY changed)
  Q_PROPERTY(QString queueTitle READ queueTitle CONSTANT)
  Q_PROPERTY(QString queueText READ queueText NOTIFY changed)
  // "refresh" while the engine is connected, "clock" otherwise.
  Q_PROPERTY(QString queueIcon READ queueIcon NOTIFY changed)

  // The images section, from an image pass of at least 1.
  Q_PROPERTY(bool imagesShown READ imagesShown NOTIFY changed)
  Q_PROPERTY(QString imagesTitle READ imagesTitle CONSTANT)
  Q_PROPERTY(QString imagesDone READ imagesDone NOTIFY changed)
  Q_PROPERTY(QString imagesTotal READ imagesTotal NOTIFY changed)
  // Images are still missing: the done count in warn.
  Q_PROPERTY(bool imagesMissing READ imagesMissing NOTIFY changed)
  // The connect-to-the-internet hint: images missing and the network unreachable.
  Q_PROPERTY(bool imagesHintShown READ imagesHintShown NOTIFY changed)
  Q_PROPERTY(QString imagesHint READ imagesHint CONSTANT)

  Q_PROPERTY(QString syncNowTitle READ syncNowTitle CONSTANT)
  // Disabled only while the engine is not connected and the session not ready.
  Q_PROPERTY(bool syncNowEnabled READ syncNowEnabled NOTIFY changed)

 public:
  explicit SyncPanelModel(QObject* parent = nullptr);
  ~SyncPanelModel() override;

  int code() const;
  bool willAutoRetry() const;
  QString lastSync() const;
  bool failureShown() const;
  QString failureTitle() const;
  QString errorText() const;
  QString retryText() const;
  QString reportTitle() const;
  QString reportLabel() const;
  int reportSent() const { return reportSent_ ? (*reportSent_ ? 1 : 0) : -1; }
  QString reportOutcomeText() const;
  QString reportOutcomeLabel() const;
  bool deadLetterShown() const;
  QString deadLetterTitle() const;
  QString deadLetterText() const;
  QString deadLetterLabel() const;
  bool allSynced() const;
  QString allSyncedTitle() const;
  QString allSyncedSubtitle() const;
  bool queueShown() const;
  QString queueTitle() const;
  QString queueText() const;
  QString queueIcon() const;
  bool imagesShown() const;
  QString imagesTitle() const;
  QString imagesDone() const;
  QString imagesTotal() const;
  bool imagesMissing() const;
  bool imagesHintShown() const;
  QString imagesHint() const;
  QString syncNowTitle() const;
  bool syncNowEnabled() const;

  // "مزامنة الآن": the app state's manual sync (its outcome arrives as a toast).
  Q_INVOKABLE void syncNow();
  // "إرسال التقرير للدعم": clears the outcome, then sends one more report.
  Q_INVOKABLE void sendReport();

 signals:
  void changed();
  void reportSentChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void setReportSent(std::optional<bool> value);
  void onSyncError();
  QString count(std::int64_t value) const;

  std::optional<bool> reportSent_;
  std::optional<std::string> lastSyncError_;
};

}  // namespace dz::ui
