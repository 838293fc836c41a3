#pragma once
// CustomerEditorModel: the form that creates, edits and deletes one customer. It edits a working
// copy of the customer row (five of its nine fields; the other four are written back as they
// came), saves it through AppState::saveCustomer and removes it through
// AppState::deleteCustomer, and asks to be dismissed only when the app state answers true.
// `saving` and `deleting` are independent: each disables only its own buttons, and a second tap
// while its task runs does nothing. The tasks always run to their end; a gone editor only
// misses their answer.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "store/synced_rows.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

// The save rule: the name, trimmed of spaces and tabs only, is not empty.
bool customerNameSavable(const std::string& name);

// "سيتم حذف <name> نهائيًا".
std::string deleteCustomerMessage(const std::string& name);

class CustomerEditorModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The customer edited: an existing row's id, or the id of a new draft ("" makes a fresh one).
  Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerChanged)
  Q_PROPERTY(bool isNew READ isNew WRITE setIsNew NOTIFY customerChanged)
  Q_PROPERTY(bool showsCancelButton READ showsCancelButton WRITE setShowsCancelButton NOTIFY
                 customerChanged)
  // A new customer, once saved, becomes the active one (AppState::openShop) before `created`:
  // the main shell's new-customer cover.
  Q_PROPERTY(bool opensCreated READ opensCreated WRITE setOpensCreated NOTIFY customerChanged)
  Q_PROPERTY(QString title READ title NOTIFY customerChanged)
  // The five fields of the form, in order: [{key, label, hint, phone}].
  Q_PROPERTY(QVariantList fields READ fields CONSTANT)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
  Q_PROPERTY(QString area READ area WRITE setArea NOTIFY formChanged)
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY formChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY formChanged)
  Q_PROPERTY(QString contact READ contact WRITE setContact NOTIFY formChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY flagsChanged)
  Q_PROPERTY(bool deleting READ deleting NOTIFY flagsChanged)
  Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY flagsChanged)
  Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY flagsChanged)
  Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY flagsChanged)
  // The delete confirmation and its message (the name now in the form).
  Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY flagsChanged)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY formChanged)

 public:
  explicit CustomerEditorModel(QObject* parent = nullptr);

  QString customerId() const;
  void setCustomerId(const QString& id);
  bool isNew() const { return isNew_; }
  void setIsNew(bool isNew);
  bool showsCancelButton() const { return showsCancelButton_; }
  void setShowsCancelButton(bool shows);
  bool opensCreated() const { return opensCreated_; }
  void setOpensCreated(bool opens);
  QString title() const;
  QVariantList fields() const;
  QString name() const;
  QString area() const;
  QString address() const;
  QString phone() const;
  QString contact() const;
  void setName(const QString& text);
  void setArea(const QString& text);
  void setAddress(const QString& text);
  void setPhone(const QString& text);
  void setContact(const QString& text);
  bool saving() const { return saving_; }
  bool deleting() const { return deleting_; }
  bool saveEnabled() const { return customerNameSavable(customer_.name) && !saving_; }
  bool cancelEnabled() const { return !saving_; }
  bool deleteEnabled() const { return !deleting_; }
  bool confirmDelete() const { return confirmDelete_; }
  QString deleteMessage() const;
  const store::SyncedCustomer& customer() const { return customer_; }

  // "حفظ": saves the working copy; on success opens a new customer where asked, tells `created`
  // (new customers) and asks to be dismissed.
  Q_INVOKABLE void save();
  // "حذف الزبون": opens the confirmation.
  Q_INVOKABLE void requestDelete();
  // The confirmation's "حذف": deletes the customer; on success asks to be dismissed.
  Q_INVOKABLE void confirmDeleteAccepted();
  // The confirmation's "إلغاء" or any other dismissal.
  Q_INVOKABLE void dismissDelete();

 signals:
  void customerChanged();
  void formChanged();
  void flagsChanged();
  // A new customer was saved (before dismissRequested), with its id.
  void created(const QString& customerId);
  // The editor asks its presenter to close it.
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  void load();
  void setField(std::string store::SyncedCustomer::*field, const QString& text);

  QString requestedId_;
  bool isNew_ = false;
  bool showsCancelButton_ = false;
  bool opensCreated_ = false;
  store::SyncedCustomer customer_;
  bool saving_ = false;
  bool deleting_ = false;
  bool confirmDelete_ = false;
};

}  // namespace dz::ui
