/*
 * Keeps one working copy of a customer row and runs its save and delete tasks. A changed id, a
 * changed new flag and the attach each reload that copy, so these inputs can arrive in any order,
 * but they belong before the first edit. The text setters write into the copy and signal both the
 * form and the flags, because the save button depends on the name. Saving and deleting pass a task
 * from the app state to spawnGuarded; the answer lowers the task's flag first and then, if it is
 * true, asks for dismissal.
 */
#include "ui/customers/customer_editor_model.h"

#include <QVariantMap>

#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/shop_texts.h"

namespace dz::ui {

namespace texts = customers_texts;

bool customerNameSavable(const std::string& name) {
  // An empty string also gives npos, so it needs no case of its own. " \t" gives npos and is
  // refused, " a" gives 1 and passes, and a line break counts as part of a name.
  return name.find_first_not_of(" \t") != std::string::npos;
}

std::string deleteCustomerMessage(const std::string& name) {
  return texts::kDeleteCustomerPrefix + name + texts::kDeleteCustomerEnd;
}

CustomerEditorModel::CustomerEditorModel(QObject* parent) : ViewModel(parent) {
  // The getters have a draft to read before any property or context arrives.
  customer_ = store::SyncedCustomer::newDraft();
}

void CustomerEditorModel::attach(AppContext&) { load(); }

QString CustomerEditorModel::customerId() const { return qs(customer_.id); }

void CustomerEditorModel::setCustomerId(const QString& id) {
  // Compared with the id last asked for, not with customer_.id, which may be one the draft made
  // for itself.
  if (id == requestedId_) return;
  requestedId_ = id;
  load();
}

void CustomerEditorModel::setIsNew(bool isNew) {
  if (isNew == isNew_) return;
  isNew_ = isNew;
  // Replaces the working copy with another draft or the stored row, so text typed before the
  // switch is lost.
  load();
}

void CustomerEditorModel::setShowsCancelButton(bool shows) {
  if (shows == showsCancelButton_) return;
  showsCancelButton_ = shows;
  emit customerChanged();
}

void CustomerEditorModel::setOpensCreated(bool opens) {
  if (opens == opensCreated_) return;
  opensCreated_ = opens;
  emit customerChanged();
}

// The working copy: a new draft under the requested id, or the stored row with that id.
void CustomerEditorModel::load() {
  // A draft needs no context, so a new customer can be filled in before the attach.
  if (isNew_) {
    customer_ = store::SyncedCustomer::newDraft();
    if (!requestedId_.isEmpty()) customer_.id = requestedId_.toStdString();
  } else if (attached()) {
    // The list is read once and not watched, so a sync that arrives during editing does not
    // overwrite typed text. With no matching row the copy stays as it was.
    const auto raw = requestedId_.toStdString();
    for (const auto& row : appContext()->app().syncedCustomers.get()) {
      if (row.id == raw) {
        customer_ = row;
        break;
      }
    }
  }
  // A reload can change the id, the title, the texts and whether saving is allowed, so all three
  // groups are signalled.
  emit customerChanged();
  emit formChanged();
  emit flagsChanged();
}

QString CustomerEditorModel::title() const {
  return qs(isNew_ ? texts::kEditorNewTitle : texts::kEditorEditTitle);
}

QVariantList CustomerEditorModel::fields() const {
  auto field = [](const char* key, const char* label, const char* hint, bool phone) {
    return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                       {QStringLiteral("label"), qs(label)},
                       {QStringLiteral("hint"), qs(hint)},
                       {QStringLiteral("phone"), phone}};
  };
  return {field("name", texts::kFieldName, "", false),
          field("area", texts::kFieldArea, texts::kFieldAreaHint, false),
          field("address", texts::kFieldAddress, texts::kFieldAddressHint, false),
          field("phone", texts::kFieldPhone, "", true),
          field("contact", texts::kFieldContact, "", false)};
}

QString CustomerEditorModel::name() const { return qs(customer_.name); }
QString CustomerEditorModel::area() const { return qs(customer_.area); }
QString CustomerEditorModel::address() const { return qs(customer_.address); }
QString CustomerEditorModel::phone() const { return qs(customer_.phone); }
QString CustomerEditorModel::contact() const { return qs(customer_.contact); }

// One path for the five text setters, with the field chosen by member pointer. Equal text returns
// early and emits nothing, which also stops a two-way binding from echoing. The flags follow the
// form because a name going from "a" to "" turns saveEnabled() off.
void CustomerEditorModel::setField(std::string store::SyncedCustomer::*field,
                                   const QString& text) {
  auto value = text.toStdString();
  if (customer_.*field == value) return;
  customer_.*field = std::move(value);
  emit formChanged();
  emit flagsChanged();
}

void CustomerEditorModel::setName(const QString& text) {
  setField(&store::SyncedCustomer::name, text);
}
void CustomerEditorModel::setArea(const QString& text) {
  setField(&store::SyncedCustomer::area, text);
}
void CustomerEditorModel::setAddress(const QString& text) {
  setField(&store::SyncedCustomer::address, text);
}
void CustomerEditorModel::setPhone(const QString& text) {
  setField(&store::SyncedCustomer::phone, text);
}
void CustomerEditorModel::setContact(const QString& text) {
  setField(&store::SyncedCustomer::contact, text);
}

QString CustomerEditorModel::deleteMessage() const {
  return qs(deleteCustomerMessage(customer_.name));
}

void CustomerEditorModel::save() {
  // saveEnabled() covers both a blank name and a save that is still running.
  if (!attached() || !saveEnabled()) return;
  saving_ = true;
  emit flagsChanged();
  auto& app = appContext()->app();
  // Fixed at the start, because isNew_ can be set again while the task runs.
  const bool wasNew = isNew_;
  spawnGuarded(
      app.mainExecutor(), this, app.saveCustomer(customer_, wasNew),
      [this, wasNew](bool saved) {
        // Lowered before the answer is looked at, so a refused save also enables the buttons
        // again.
        saving_ = false;
        emit flagsChanged();
        if (!saved) return;
        // The order matters: the shop is opened first, so a handler of created already finds it
        // active, and dismissal comes last.
        if (wasNew) {
          // The saved record itself: the customers watch may not have delivered it yet.
          if (opensCreated_ && attached()) appContext()->app().openShop(customer_);
          emit created(qs(customer_.id));
        }
        emit dismissRequested();
      },
      [this](std::exception_ptr) {
        saving_ = false;
        emit flagsChanged();
      });
}

void CustomerEditorModel::requestDelete() {
  // A save in progress does not block the question; only a running delete does.
  if (isNew_ || deleting_) return;
  confirmDelete_ = true;
  emit flagsChanged();
}

void CustomerEditorModel::confirmDeleteAccepted() {
  if (!confirmDelete_) return;
  // Cleared before the checks below, so the dialog closes in either case and a second acceptance
  // stops at the line above.
  confirmDelete_ = false;
  if (!attached() || deleting_) {
    emit flagsChanged();
    return;
  }
  deleting_ = true;
  emit flagsChanged();
  auto& app = appContext()->app();
  spawnGuarded(
      app.mainExecutor(), this, app.deleteCustomer(customer_.id),
      [this](bool deleted) {
        deleting_ = false;
        emit flagsChanged();
        if (deleted) emit dismissRequested();
      },
      [this](std::exception_ptr) {
        deleting_ = false;
        emit flagsChanged();
      });
}

void CustomerEditorModel::dismissDelete() {
  // Accepting has already cleared the flag, so a dismissal reported after it emits nothing.
  if (!confirmDelete_) return;
  confirmDelete_ = false;
  emit flagsChanged();
}

}  // namespace dz::ui
