#pragma once
// ClientPickerModel: the modal list in which the rep chooses the customer of the sale. It lists
// the shop registry in its order, filtered by the search text, with each shop's summary line,
// balance pill and the "open now" mark of the active customer, and says which of the five
// list-area states shows. A pick makes the shop the one open tab.
//
// GUI thread only.
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "ui/bridge/app_context.h"
#include "ui/bridge/turn_coalescer.h"

namespace dz::ui {

// True when `query` is empty, or when the shop's name, area or contact person holds it as a
// literal substring: case-sensitive, nothing trimmed or folded, canonically equivalent forms
// (precomposed and decomposed) equal, and a hit never splits a letter from its marks.
bool shopMatchesQuery(const model::Shop& shop, const QString& query);

// True when `query` occurs in `text` under the rules of shopMatchesQuery.
bool containsLiterally(const QString& text, const QString& query);

// How long ago the last order's day was: "اليوم", "أمس", or "منذ " and the days, weeks or
// months ("منذ 3 أيام").
std::string lastOrderAge(std::string_view day, model::Instant now);

// The rows of the picker, one per matching shop.
class ClientPickerRows : public QAbstractListModel {
  Q_OBJECT

 public:
  struct Row {
    QString shopId;
    QString name;
    QString summary;      // area · tier · last order
    QString balanceText;  // the money text, "لا مديونية", or "تعذّر قراءة الرصيد"
    bool inDebt = false;  // danger pill with the money text; else a pill of text
    bool refused = false;  // the balance is refused: a danger pill of text
    bool current = false;
    QVariantMap mark;  // the shop's colour as l, c, h
    bool operator==(const Row&) const = default;
  };
  enum Role { ShopIdRole = Qt::UserRole + 1, NameRole, SummaryRole, BalanceTextRole, InDebtRole,
              RefusedRole, CurrentRole, MarkRole };

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<Row>& rows() const { return rows_; }
  // Takes `rows`: changed rows are updated in place when the shops are the same, in the same
  // order; otherwise the list is reset.
  void replace(std::vector<Row> rows);

 private:
  std::vector<Row> rows_;
};

class ClientPickerModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The search text, as typed.
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // The opener offers the new-customer button (changes the empty list's hint).
  Q_PROPERTY(bool showsCreateNew READ showsCreateNew WRITE setShowsCreateNew NOTIFY
                 showsCreateNewChanged)
  // The matching shops.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  // What the list area shows: "rows", "noMatch", "loading", "empty" or "failed".
  Q_PROPERTY(QString listState READ listState NOTIFY listStateChanged)
  // The subtitle of the "no customers yet" block.
  Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY showsCreateNewChanged)

 public:
  explicit ClientPickerModel(QObject* parent = nullptr);

  QString query() const { return query_; }
  void setQuery(const QString& query);
  bool showsCreateNew() const { return showsCreateNew_; }
  void setShowsCreateNew(bool shows);
  QObject* rows() { return &rows_; }
  const ClientPickerRows& rowList() const { return rows_; }
  QString listState() const { return listState_; }
  QString emptySubtitle() const;

  // Makes the shop the active customer and its tab the only one open. The view then runs the
  // opener's callback and asks to be dismissed.
  Q_INVOKABLE void pick(const QString& shopId);
  // Restarts the customer watch (the failed block's retry); the picker stays open.
  Q_INVOKABLE void retry();

  // Recomputes the rows and the state now (the app state's changes do it on the next event-loop
  // turn, once the registry has caught up with them).
  void refresh();

 signals:
  void queryChanged();
  void showsCreateNewChanged();
  void listStateChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  ClientPickerRows::Row rowFor(const model::Shop& shop) const;

  QString query_;
  bool showsCreateNew_ = false;
  ClientPickerRows rows_;
  QString listState_ = QStringLiteral("loading");
  // Redraws once per event-loop turn on the app state's notifications.
  TurnCoalescer refreshes_{this, [this] { refresh(); }};
};

}  // namespace dz::ui
