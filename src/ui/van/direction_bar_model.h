#pragma once
// DirectionBarModel: the transfer direction bar's logic ("DirectionBarModel" in Dz.Van). It
// keeps no copy of the direction: the source and the destination are the app state's
// loadSourceLocationId and loadTargetLocationId, read here and written by a pick, a clear or the
// swap. Each chip's menu offers the active locations except the other side's choice; the
// source may be cleared only while the transfer list holds nothing. GUI thread only.
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class DirectionBarModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString sourceId READ sourceId NOTIFY changed)
  Q_PROPERTY(QString targetId READ targetId NOTIFY changed)
  // The chips' values: the location's name, else "اختر المصدر" / "اختر الوجهة".
  Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
  Q_PROPERTY(QString targetText READ targetText NOTIFY changed)
  // The menus: [{id, label}], active locations other than the other side's choice.
  Q_PROPERTY(QVariantList sourceOptions READ sourceOptions NOTIFY changed)
  Q_PROPERTY(QVariantList targetOptions READ targetOptions NOTIFY changed)
  // The menus' "مسح الاختيار" item: a side chosen and (for the source) an empty list.
  Q_PROPERTY(bool sourceClearShown READ sourceClearShown NOTIFY changed)
  Q_PROPERTY(bool targetClearShown READ targetClearShown NOTIFY changed)
  Q_PROPERTY(bool canSwap READ canSwap NOTIFY changed)
  // The fixed texts, by key (fromCaption, toCaption, hint, clear, swap, separator).
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit DirectionBarModel(QObject* parent = nullptr);

  QString sourceId() const { return sourceId_; }
  QString targetId() const { return targetId_; }
  QString sourceText() const { return sourceText_; }
  QString targetText() const { return targetText_; }
  QVariantList sourceOptions() const { return sourceOptions_; }
  QVariantList targetOptions() const { return targetOptions_; }
  bool sourceClearShown() const { return sourceClearShown_; }
  bool targetClearShown() const { return targetClearShown_; }
  bool canSwap() const { return canSwap_; }
  QVariantMap texts() const;

  // A pick in the source menu ("" clears it); the same for the destination.
  Q_INVOKABLE void selectSource(const QString& locationId);
  Q_INVOKABLE void selectTarget(const QString& locationId);
  // Exchanges source and destination, an empty side included; nothing when neither is chosen.
  Q_INVOKABLE void swap();

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  state::AppState* app_ = nullptr;
  QString sourceId_, targetId_, sourceText_, targetText_;
  QVariantList sourceOptions_, targetOptions_;
  bool sourceClearShown_ = false;
  bool targetClearShown_ = false;
  bool canSwap_ = false;
};

}  // namespace dz::ui
