#pragma once
// LoadListModel: the transfer list pane's logic ("LoadListModel" in Dz.Van): the lines of the
// app state's transfer list (quantity of at least 1, by product id) with each line's moved and
// new parts, the header's count, the toolbar's and the confirm button's enabling, the
// destination hint, and the commit. Built once in the wide layout and once in the compact
// drawer; both read the same app state. GUI thread only.
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"
#include "ui/van/row_list_model.h"

namespace dz::ui {

class LoadListModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // Rows: productId, name, found (in the product registry), imagePath, category, abbr, qty,
  // fromSource, created (texts), movedShown, createdShown.
  Q_PROPERTY(QAbstractListModel* lines READ lines CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // The header's pill: total units followed by " قطعة", shown from 1 unit.
  Q_PROPERTY(bool countShown READ countShown NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  // A transfer or a move of all stock is being written: the pane is busy.
  Q_PROPERTY(bool committing READ committing NOTIFY changed)
  // Confirm: the store ready, a destination chosen, nothing being written.
  Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
  Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
  // "اختر الوجهة لتفعيل التأكيد" while no destination is chosen.
  Q_PROPERTY(bool hintShown READ hintShown NOTIFY changed)
  // The fixed texts, by key.
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit LoadListModel(QObject* parent = nullptr);

  QAbstractListModel* lines() const { return lines_; }
  van::RowListModel& lineRows() const { return *lines_; }
  bool empty() const { return lines_->count() == 0; }
  bool countShown() const { return units_ >= 1; }
  QString countText() const;
  bool committing() const { return committing_; }
  bool confirmEnabled() const { return confirmEnabled_; }
  QString confirmText() const;
  bool hintShown() const { return hintShown_; }
  QVariantMap texts() const;

  // A line's stepper: its new quantity (below 1 removes the line).
  Q_INVOKABLE void setQty(const QString& productId, qint64 qty);
  // Commits the list; confirmed() follows a successful transfer, while this pane still exists.
  Q_INVOKABLE void confirm();

 signals:
  void changed();
  void confirmed();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();

  state::AppState* app_ = nullptr;
  van::RowListModel* lines_;
  qint64 units_ = 0;
  bool committing_ = false;
  bool confirmEnabled_ = false;
  bool hintShown_ = false;
};

}  // namespace dz::ui
