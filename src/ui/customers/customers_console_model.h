#pragma once
// CustomersConsoleModel: the customers console. The list area's state (loading and failed hide
// the rows, then empty or the list), one row per synced customer in the mirror's order, the
// header's workspace chip, and the one pushed editor (`editing`: a customer and whether it is
// new). The console never touches the database: saved and deleted customers reach the list
// through the customer mirror.
//
// GUI thread only.
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "store/synced_rows.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

// The row texts of one customer.
struct ConsoleRowTexts {
  std::string name;    // the name as stored, "—" when empty
  std::string detail;  // area and phone, the empty ones left out, joined by " · "
  std::string label;   // name, area and phone, the empty ones left out, joined by "، "
  // The detail line as drawn: the phone after a left-to-right mark, so that a leading "+"
  // stays before its digits inside the right-to-left line.
  std::string shownDetail;
};
ConsoleRowTexts consoleRowTexts(const store::SyncedCustomer& customer);

// The customers, one row each (roles: customerId, name, detail, shownDetail, accessibleLabel).
class ConsoleCustomerList : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailRole, LabelRole, ShownDetailRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void update(const std::vector<store::SyncedCustomer>& customers);

 private:
  std::vector<store::SyncedCustomer> customers_;
};

class CustomersConsoleModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // "loading", "failed", "empty" or "list".
  Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
  Q_PROPERTY(QObject* customers READ customers CONSTANT)
  // The workspace chip: the workspace name, else the tenant slug.
  Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY listChanged)
  // The pushed editor: whether it is up, its customer id and whether it is new.
  Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
  Q_PROPERTY(QString editingCustomerId READ editingCustomerId NOTIFY editingChanged)
  Q_PROPERTY(bool editingIsNew READ editingIsNew NOTIFY editingChanged)

 public:
  explicit CustomersConsoleModel(QObject* parent = nullptr);

  QString listState() const;
  QObject* customers() { return &list_; }
  QString workspaceName() const;
  bool editing() const { return editing_.has_value(); }
  QString editingCustomerId() const;
  bool editingIsNew() const { return editing_ && editing_->isNew; }
  // The customer handed to the editor.
  std::optional<store::SyncedCustomer> editingCustomer() const;

  // The add button: the editor for a new draft.
  Q_INVOKABLE void addCustomer();
  // A row: the editor for that customer.
  Q_INVOKABLE void editCustomer(const QString& id);
  // The editor left the stack (saved, deleted or back).
  Q_INVOKABLE void editorClosed();
  // The retry button of the error block.
  Q_INVOKABLE void retry();
  // The brand mark: asks the main shell for its menu, then closes (closeRequested).
  Q_INVOKABLE void openMenu();

 signals:
  void listChanged();
  void editingChanged();
  // The console asks its presenter to close it.
  void closeRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  struct Edit {
    store::SyncedCustomer customer;
    bool isNew = false;
  };
  void refresh();

  ConsoleCustomerList list_{this};
  std::optional<Edit> editing_;
};

}  // namespace dz::ui
