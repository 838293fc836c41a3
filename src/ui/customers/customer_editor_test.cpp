// The customer editor: the save rule, titles and sections, the save and delete flags through a
// real app state (a failed write keeps the editor open with its values), `created` only for a
// new customer, the delete confirmation's texts, and the nine fields written as they came.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <source_location>

#include "state/app_state.h"
#include "ui/customers/customer_editor_model.h"
#include "ui/customers/testing/customers_fixture.h"

namespace dz::ui {
namespace {

using testing::CustomersFixture;

// The "\n" case pins down that only spaces and tabs count as blank: a lone line break is savable.
// The last two cases show that one other character is enough, with or without spaces around it.
TEST(CustomerEditor, SaveNeedsANameBeyondSpacesAndTabs) {
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"   ", false}, {"\t \t", false}, {"\n", true}, {" أ ", true}, {"a", true}};
  for (const auto& [name, savable] : cases) {
    EXPECT_EQ(customerNameSavable(name), savable) << '"' << name << '"';
  }
  EXPECT_EQ(deleteCustomerMessage("بقالة النور"), "سيتم حذف بقالة النور نهائيًا");
}

// Puts the same customer in two places, because the editor loads from the syncedCustomers list
// while a save or delete acts on the commerce_customers table. A test that changes one of them
// must not expect the other to follow by itself.
class EditorState : public ::testing::Test, public CustomersFixture {
 protected:
  EditorState() {
    // The last three values have no input in the form. They are filled in so that a save which
    // dropped them would show up in row().
    existing = store::SyncedCustomer{"c1", "بقالة النور", "البيرة", "شارع القدس", "0599",
                                     "أبو أحمد", "tier-a", "2024-01-02", "route-1"};
    harness.exec(
        "INSERT INTO commerce_customers (id, name, area, address, phone, contact, "
        "pricing_tier_key, since, route_id) VALUES ('c1', 'بقالة النور', 'البيرة', "
        "'شارع القدس', '0599', 'أبو أحمد', 'tier-a', '2024-01-02', 'route-1')");
    state().syncedCustomers.set({existing});
  }
  // Joins the eight columns after the id into one text, so a single comparison covers the whole
  // row. No match gives an empty vector, which the delete test relies on. In SQL a NULL operand
  // makes the whole joined text NULL, so a full match also shows that no column is NULL.
  std::vector<std::string> row(const std::string& id) {
    return harness.texts(
        "SELECT name || '|' || area || '|' || address || '|' || phone || '|' || contact || '|' || "
        "pricing_tier_key || '|' || since || '|' || route_id FROM commerce_customers WHERE id = '" +
        id + "'");
  }
  // Calls settle() before each look at the condition, so that pending work can move on between
  // polls. The default argument is evaluated at the call, so the location passed on is that of the
  // test and not of this helper.
  bool settleUntil(const std::function<bool()>& done,
                   std::source_location where = std::source_location::current()) {
    return harness.waitUntil(
        [&] {
          settle();
          return done();
        },
        std::string_view(), where);
  }
  store::SyncedCustomer existing;
};

TEST_F(EditorState, ExistingCustomerSavesEveryFieldAndSignalsNoCreation) {
  CustomerEditorModel editor;
  // Set before the context, when there is no list to search yet; the row is therefore loaded by
  // the attach that setContext() brings.
  editor.setCustomerId("c1");
  editor.setContext(&context);
  EXPECT_EQ(editor.title().toStdString(), "تعديل الزبون");
  EXPECT_EQ(editor.name().toStdString(), "بقالة النور");
  // The outer spaces are deliberate: the save rule looks past them, but the message below and the
  // stored row must keep them as typed.
  editor.setName("  بقالة النور الجديدة ");
  EXPECT_EQ(editor.deleteMessage().toStdString(), "سيتم حذف   بقالة النور الجديدة  نهائيًا");
  QSignalSpy created(&editor, &CustomerEditorModel::created);
  QSignalSpy dismissed(&editor, &CustomerEditorModel::dismissRequested);
  editor.save();
  // save() raises the flag before it starts the task, so it can be read here without settling.
  EXPECT_TRUE(editor.saving());
  EXPECT_FALSE(editor.saveEnabled());
  EXPECT_FALSE(editor.cancelEnabled());
  EXPECT_TRUE(editor.deleteEnabled());
  editor.save();  // a second tap while saving does nothing
  ASSERT_TRUE(settleUntil([&] { return dismissed.count() > 0; }));
  // Exactly one dismissal shows that the second save() above started no task of its own.
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(created.count(), 0);
  EXPECT_FALSE(editor.saving());
  EXPECT_EQ(row("c1"), std::vector<std::string>{"  بقالة النور الجديدة |البيرة|شارع القدس|0599|"
                                                "أبو أحمد|tier-a|2024-01-02|route-1"});
}

TEST_F(EditorState, NewCustomerIsCreatedWithEmptyCarriedFields) {
  CustomerEditorModel editor;
  // No id is requested, so the draft keeps the one it made for itself.
  editor.setIsNew(true);
  editor.setContext(&context);
  EXPECT_EQ(editor.title().toStdString(), "زبون جديد");
  EXPECT_FALSE(editor.saveEnabled());
  editor.setName("   ");
  EXPECT_FALSE(editor.saveEnabled());
  editor.setName("سوق الخليل");
  editor.setPhone("+970 59 123");
  EXPECT_TRUE(editor.saveEnabled());
  editor.requestDelete();  // a new customer has no delete
  EXPECT_FALSE(editor.confirmDelete());
  QSignalSpy created(&editor, &CustomerEditorModel::created);
  QSignalSpy dismissed(&editor, &CustomerEditorModel::dismissRequested);
  // Taken before the save, so that both the signal's argument and the stored row are checked
  // against the id the draft had from the start.
  const auto id = editor.customerId().toStdString();
  editor.save();
  ASSERT_TRUE(settleUntil([&] { return dismissed.count() > 0; }));
  ASSERT_EQ(created.count(), 1);
  EXPECT_EQ(created[0][0].toString().toStdString(), id);
  // Eight columns give seven bars: three between the name and the phone, around an empty area and
  // address, and four after the phone, for the contact and the three carried fields.
  EXPECT_EQ(row(id), std::vector<std::string>{"سوق الخليل|||+970 59 123||||"} );
  EXPECT_EQ(state().toasts.get().back().msg, "تمت إضافة الزبون");
}

// The shell's new-customer cover asks for the saved customer to become the active one, before
// `created`, even while the customers watch has not delivered the new row; the customers
// console does not.
TEST_F(EditorState, ANewCustomerBecomesTheActiveOneOnlyWhereAsked) {
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "opens the created customer" : "leaves the active customer");
    // Both rounds share one app state, so the first leaves its new customer active. Selecting c1
    // again gives each round the same starting point.
    state().selectCustomer("c1");
    CustomerEditorModel editor;
    editor.setIsNew(true);
    editor.setOpensCreated(opens);
    editor.setContext(&context);
    editor.setName("سوق الخليل");
    const auto id = editor.customerId().toStdString();
    std::string activeAtCreation;
    // Reads the active customer at the moment created is emitted. Checking only after the
    // dismissal would also pass if the shop were opened after the signal.
    QObject::connect(&editor, &CustomerEditorModel::created,
                     [&] { activeAtCreation = state().activeTab.get(); });
    QSignalSpy dismissed(&editor, &CustomerEditorModel::dismissRequested);
    editor.save();
    ASSERT_TRUE(settleUntil([&] { return dismissed.count() > 0; }));
    EXPECT_EQ(activeAtCreation, opens ? id : "c1");
    EXPECT_EQ(state().activeTab.get(), opens ? id : "c1");
    if (opens) {
      ASSERT_TRUE(state().activeShop().has_value());
      EXPECT_EQ(state().activeShop()->name, "سوق الخليل");
    }
  }
}

TEST_F(EditorState, FailedSaveAndDeleteKeepTheEditorOpenAndClearTheirFlags) {
  CustomerEditorModel editor;
  editor.setCustomerId("c1");
  editor.setContext(&context);
  // Differs from the stored area, so the check after the failure can tell a kept edit from a
  // reloaded row.
  editor.setArea("نابلس");
  QSignalSpy dismissed(&editor, &CustomerEditorModel::dismissRequested);
  // Closed after the editor has loaded its copy, so what fails is the write and not the loading.
  harness.closeDatabase();
  editor.save();
  // Waits on the flag, because a failed save sends no dismissal to wait for.
  ASSERT_TRUE(settleUntil([&] { return !editor.saving(); }));
  EXPECT_EQ(dismissed.count(), 0);
  EXPECT_EQ(editor.area().toStdString(), "نابلس");
  EXPECT_TRUE(editor.saveEnabled());
  EXPECT_EQ(state().toasts.get().back().msg, "تعذّر حفظ الزبون");

  editor.requestDelete();
  EXPECT_TRUE(editor.confirmDelete());
  editor.confirmDeleteAccepted();
  EXPECT_FALSE(editor.confirmDelete());
  EXPECT_TRUE(editor.deleting());
  EXPECT_FALSE(editor.deleteEnabled());
  EXPECT_TRUE(editor.saveEnabled());  // the flags are independent
  ASSERT_TRUE(settleUntil([&] { return !editor.deleting(); }));
  EXPECT_EQ(dismissed.count(), 0);
  EXPECT_EQ(state().toasts.get().back().msg, "تعذّر حذف الزبون");
}

TEST_F(EditorState, DeleteAfterConfirmationRemovesTheRowAndDismisses) {
  CustomerEditorModel editor;
  editor.setCustomerId("c1");
  editor.setContext(&context);
  editor.requestDelete();
  editor.dismissDelete();
  EXPECT_FALSE(editor.confirmDelete());
  // dismissDelete() has cleared the flag that this call checks first.
  editor.confirmDeleteAccepted();  // without the dialog up: nothing
  EXPECT_FALSE(editor.deleting());
  QSignalSpy dismissed(&editor, &CustomerEditorModel::dismissRequested);
  editor.requestDelete();
  editor.confirmDeleteAccepted();
  ASSERT_TRUE(settleUntil([&] { return dismissed.count() > 0; }));
  // An empty result means that no row with this id is left in the table.
  EXPECT_TRUE(row("c1").empty());
  EXPECT_EQ(state().toasts.get().back().msg, "تم حذف الزبون");
}

}  // namespace
}  // namespace dz::ui
