#pragma once
// ActivityFeedModel: the activity tab of the customer hub. The orders and payments of the
// active customer as one feed (buildFeed), shown a page at a time; the one expanded entry
// (`openId`); the entries' actions (edit, confirm a draft, deliver, print, cancel, edit or
// delete a payment); and the four presentations they ask for: the cancel-order and
// delete-payment confirmations, the order editor and the payment editor. The feed is rebuilt
// whenever the app state's orders, payments, active tab or tenant change; nothing is cached
// beyond the rows on screen.
//
// When an order's offered actions change (a confirmed draft offers delivery where it offered
// confirmation), its action buttons take no tap for kActionsSettle: the second tap of a double
// tap aimed at the button that went never lands on the one that took its place. A confirmation
// or delivery started here is not started again for the same order until the feed shows the
// order's actions changed (then the settle window holds them), or the app state has told the
// attempt failed or was passed over (refused for want of a stock source, a store failure: the
// rep may try again at once), or kActionInFlight has passed without either: a second tap that
// comes before one of these does nothing.
//
// GUI thread only.
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/domain_types.h"
#include "printing/receipt_data.h"
#include "ui/bridge/app_context.h"
#include "ui/bridge/turn_coalescer.h"
#include "ui/customers/activity_feed.h"

namespace dz::ui {

// The visible page of the feed, one row per entry. Each row is one map (role "entry") that the
// entry delegates bind to; a rebuild that keeps the same entries in the same order updates the
// changed rows only.
class ActivityEntryList : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { EntryRole = Qt::UserRole + 1, KindRole, FeedIdRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void update(std::vector<QVariantMap> rows);
  const std::vector<QVariantMap>& rows() const { return rows_; }

 private:
  std::vector<QVariantMap> rows_;
};

class ActivityFeedModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The customer the hub shows; it owns what belongs to the customer (the receipt, the editors).
  // The entries are those of the app state's active tab.
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY shopChanged)
  Q_PROPERTY(QString shopName READ shopName NOTIFY shopChanged)
  // The entries on screen (the first `visibleCount` of the feed).
  Q_PROPERTY(QObject* entries READ entries CONSTANT)
  // "<n> طلب · <m> دفعة" over every order and payment.
  Q_PROPERTY(QString countsText READ countsText NOTIFY feedChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY feedChanged)
  Q_PROPERTY(int totalCount READ totalCount NOTIFY feedChanged)
  // Paging: the entries shown, and whether more follow.
  Q_PROPERTY(int visibleCount READ visibleCount NOTIFY feedChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY feedChanged)
  // The raw id of the one expanded entry, order or payment ("" for none).
  Q_PROPERTY(QString openId READ openId NOTIFY openIdChanged)
  // The cancel-order confirmation.
  Q_PROPERTY(bool cancelOpen READ cancelOpen NOTIFY dialogsChanged)
  Q_PROPERTY(QString cancelMessage READ cancelMessage NOTIFY dialogsChanged)
  // The delete-payment confirmation.
  Q_PROPERTY(bool deleteOpen READ deleteOpen NOTIFY dialogsChanged)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY dialogsChanged)
  // The order editor's order ("" while closed).
  Q_PROPERTY(QString editingOrderId READ editingOrderId NOTIFY dialogsChanged)
  // The payment editor's payment ("" while closed) and the balance it is shown with (NaN while
  // the balance is refused).
  Q_PROPERTY(QString editingPaymentId READ editingPaymentId NOTIFY dialogsChanged)
  Q_PROPERTY(double paymentBalance READ paymentBalance NOTIFY dialogsChanged)
  // The print button: enabled, its look and hint follow the printer's state.
  Q_PROPERTY(bool printReady READ printReady NOTIFY printerChanged)
  Q_PROPERTY(QString printHint READ printHint NOTIFY printerChanged)

 public:
  // Entries shown at first and added by each showMore.
  static constexpr int kPageSize = 30;
  // How long an order's action buttons ignore taps after its actions changed: longer than the
  // gap between the two taps of a double tap.
  static constexpr std::chrono::milliseconds kActionsSettle{500};
  // How long a confirmation or delivery started here holds back another of the same order
  // while the feed shows no change: longer than the store takes to write it.
  static constexpr std::chrono::milliseconds kActionInFlight{5000};

  explicit ActivityFeedModel(QObject* parent = nullptr);

  // The clock the settle windows are measured on: steady_clock::now unless replaced (tests hold
  // it still to make two taps one double tap, whatever the machine's load).
  using SettleClock = std::function<std::chrono::steady_clock::time_point()>;
  void setSettleClock(SettleClock clock) { clock_ = std::move(clock); }

  QString shopId() const { return shopId_; }
  void setShopId(const QString& id);
  QString shopName() const;
  QObject* entries() { return &entries_; }
  ActivityEntryList& entryList() { return entries_; }
  QString countsText() const { return countsText_; }
  bool isEmpty() const { return feed_.empty(); }
  int totalCount() const { return static_cast<int>(feed_.size()); }
  int visibleCount() const;
  bool hasMore() const { return visibleCount() < totalCount(); }
  QString openId() const { return openId_; }
  bool cancelOpen() const { return pendingCancel_.has_value(); }
  QString cancelMessage() const;
  bool deleteOpen() const { return pendingDeletePayment_.has_value(); }
  QString deleteMessage() const;
  QString editingOrderId() const;
  QString editingPaymentId() const;
  double paymentBalance() const;
  bool printReady() const;
  QString printHint() const;
  const std::vector<FeedItem>& feed() const { return feed_; }

  // The receipt of the feed's order with this id, as printed and shared; nothing when the feed
  // holds no such order or refuses its receipt (receiptRefusal).
  std::optional<printing::ReceiptData> receiptFor(const QString& id) const;
  // Why no receipt is made of the feed's order with this id, printed or shared: the toast
  // kAmountUnreadable ("تعذّر قراءة المبلغ") when its amounts cannot be read; nothing otherwise.
  std::optional<std::string> receiptRefusal(const QString& id) const;

  // Adds a page of entries.
  Q_INVOKABLE void showMore();
  // The summary tap of the entry with this raw id: expands it (collapsing any other) or
  // collapses it.
  Q_INVOKABLE void toggle(const QString& id);
  // Order actions, by order id.
  Q_INVOKABLE void editOrder(const QString& id);
  Q_INVOKABLE void confirmDraft(const QString& id);
  Q_INVOKABLE void deliver(const QString& id);
  Q_INVOKABLE void print(const QString& id);
  Q_INVOKABLE void requestCancel(const QString& id);
  // The cancel-order confirmation: "تأكيد الإلغاء" cancels the order and collapses it when it
  // was the expanded entry; any other answer only closes the dialog.
  Q_INVOKABLE void confirmCancel();
  Q_INVOKABLE void dismissCancel();
  // The order editor closed.
  Q_INVOKABLE void orderEditorClosed();
  // Payment actions, by payment id.
  Q_INVOKABLE void editPayment(const QString& id);
  Q_INVOKABLE void requestDeletePayment(const QString& id);
  Q_INVOKABLE void confirmDeletePayment();
  Q_INVOKABLE void dismissDeletePayment();
  // The payment editor closed.
  Q_INVOKABLE void paymentEditorClosed();

 signals:
  void shopChanged();
  void feedChanged();
  void openIdChanged();
  void dialogsChanged();
  void printerChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();
  void rebuildRows();
  QVariantMap orderRow(const model::Order& order, const std::vector<std::string>& replaced) const;
  QVariantMap paymentRow(const model::Payment& payment) const;
  const model::Order* findOrder(const QString& id) const;
  // The order with this id, when its actions have not changed within kActionsSettle.
  const model::Order* settledOrder(const QString& id) const;
  // Notes the orders whose offered actions differ from the last rows built.
  void noteActionChanges();
  const model::Payment* findPayment(const QString& id) const;
  std::optional<model::Shop> shop() const;

  QString shopId_;
  ActivityEntryList entries_{this};
  std::vector<FeedItem> feed_;
  std::vector<std::string> replacedIds_;
  QString countsText_;
  int pages_ = 1;
  QString openId_;
  std::optional<model::Order> pendingCancel_;
  std::optional<model::Order> editingOrder_;
  std::optional<model::Payment> editingPayment_;
  std::optional<model::Payment> pendingDeletePayment_;
  // Redraws once per event-loop turn on the app state's notifications.
  TurnCoalescer refreshes_{this, [this] { refresh(); }};
  // A print of this feed runs (from the tap to the printer's answer).
  bool printing_ = false;
  // The actions each order of the feed offered at the last rebuild, and when they last changed.
  struct OfferedActions {
    OrderActions actions;
    std::chrono::steady_clock::time_point changedAt;
  };
  std::unordered_map<std::string, OfferedActions> offered_;
  // The confirmations and deliveries started from this feed whose change the feed has not shown
  // yet, by action and order id, with when each started and its attempt number.
  enum class StartedAction { confirm, deliver };
  using StartedKey = std::pair<StartedAction, std::string>;
  struct Started {
    std::chrono::steady_clock::time_point at;
    std::uint64_t attempt;
  };
  std::map<StartedKey, Started> started_;
  std::uint64_t attempts_ = 0;
  // Notes the action started; nothing, starting nothing, while the same one is still held.
  // Else the app state's answer for the attempt: it releases the action when nothing was done.
  std::function<void(bool)> startAction(const StartedKey& key);
  SettleClock clock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace dz::ui
