#pragma once
// MoveAllModel: the move-all-stock sheet's logic ("MoveAllModel" in Dz.Van). It holds the two
// chosen ids (the source preset to the transfer list's source, else the sales location; no
// destination), offers in each menu the active locations except the other side's choice, and
// hands both ids to the app state's moveAllStock, which toasts the outcome; `moved()` follows a
// successful move so the sheet can close. GUI thread only.
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "ui/bridge/app_context.h"

namespace dz::ui {

class MoveAllModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY changed)
  Q_PROPERTY(QString targetId READ targetId WRITE setTargetId NOTIFY changed)
  // The rows' menu labels: the location's name, else "اختر الموقع".
  Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
  Q_PROPERTY(QString targetText READ targetText NOTIFY changed)
  Q_PROPERTY(QVariantList sourceOptions READ sourceOptions NOTIFY changed)
  Q_PROPERTY(QVariantList targetOptions READ targetOptions NOTIFY changed)
  Q_PROPERTY(bool canMove READ canMove NOTIFY changed)
  Q_PROPERTY(bool committing READ committing NOTIFY changed)
  Q_PROPERTY(QString moveText READ moveText NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit MoveAllModel(QObject* parent = nullptr);

  QString sourceId() const { return QString::fromStdString(sourceId_); }
  void setSourceId(const QString& id);
  QString targetId() const { return QString::fromStdString(targetId_); }
  void setTargetId(const QString& id);
  QString sourceText() const { return sourceText_; }
  QString targetText() const { return targetText_; }
  QVariantList sourceOptions() const { return sourceOptions_; }
  QVariantList targetOptions() const { return targetOptions_; }
  bool canMove() const { return canMove_; }
  bool committing() const { return committing_; }
  QString moveText() const;
  QVariantMap texts() const;

  // The move button: all stock of the source to the destination, when canMove holds.
  Q_INVOKABLE void move();

 signals:
  void changed();
  void moved();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  state::AppState* app_ = nullptr;
  std::string sourceId_, targetId_;
  QString sourceText_, targetText_;
  QVariantList sourceOptions_, targetOptions_;
  bool canMove_ = false;
  bool committing_ = false;
};

}  // namespace dz::ui
