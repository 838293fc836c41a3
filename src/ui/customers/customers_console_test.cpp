// The customers console: the list area's states (loading and failed hide the rows), the row
// texts, the pushed editor and the menu mark; and offscreen over the seeded store, a customer
// created from the console that then turns up in the client picker.
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customers_console_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using testing::CustomersFixture;
using SyncLoad = state::AppState::SyncLoad;

store::SyncedCustomer customer(std::string id, std::string name, std::string area,
                               std::string phone) {
  store::SyncedCustomer row;
  row.id = std::move(id);
  row.name = std::move(name);
  row.area = std::move(area);
  row.phone = std::move(phone);
  return row;
}

TEST(CustomersConsole, RowTextsLeaveOutEmptyParts) {
  struct Case {
    store::SyncedCustomer row;
    const char* name;
    const char* detail;
    const char* label;
  };
  const Case cases[] = {
      {customer("a", "بقالة النور", "البيرة", "0599"), "بقالة النور", "البيرة · 0599",
       "بقالة النور، البيرة، 0599"},
      {customer("b", "", "البيرة", "0599"), "—", "البيرة · 0599", "البيرة، 0599"},
      {customer("c", "  ", "رام الله", ""), "  ", "رام الله", "  ، رام الله"},
      {customer("d", "سوق", "", ""), "سوق", "", "سوق"},
  };
  for (const auto& c : cases) {
    const auto texts = consoleRowTexts(c.row);
    EXPECT_EQ(texts.name, c.name) << c.row.id;
    EXPECT_EQ(texts.detail, c.detail) << c.row.id;
    EXPECT_EQ(texts.label, c.label) << c.row.id;
  }
  // Drawn, the phone keeps a leading "+" before its digits; the spoken label stays as stored.
  const auto international = consoleRowTexts(customer("e", "سوق", "جنين", "+970599948191"));
  EXPECT_EQ(international.detail, "جنين · +970599948191");
  EXPECT_EQ(international.shownDetail, "جنين · \u200E+970599948191");
  EXPECT_EQ(international.label, "سوق، جنين، +970599948191");
  EXPECT_EQ(consoleRowTexts(customer("f", "سوق", "جنين", "")).shownDetail, "جنين");
}

class ConsoleState : public ::testing::Test, public CustomersFixture {
 protected:
  ConsoleState() {
    state().syncedCustomers.set({customer("a", "أ", "", ""), customer("b", "ب", "", "")});
    model.setContext(&context);
  }
  CustomersConsoleModel model;
};

TEST_F(ConsoleState, LoadingAndFailedHideRowsLoadedShowsListOrEmpty) {
  const std::pair<SyncLoad, const char*> cases[] = {
      {SyncLoad::loading, "loading"}, {SyncLoad::failed, "failed"}, {SyncLoad::loaded, "list"}};
  for (const auto& [load, expected] : cases) {
    state().customerLoad.set(load);
    EXPECT_EQ(model.listState().toStdString(), expected);
  }
  state().syncedCustomers.set({});
  EXPECT_EQ(model.listState().toStdString(), "empty");
  EXPECT_EQ(static_cast<QAbstractItemModel*>(model.customers())->rowCount(), 0);
  // Retry restarts the watch: back to loading at once.
  state().customerLoad.set(SyncLoad::failed);
  model.retry();
  EXPECT_EQ(model.listState().toStdString(), "loading");
}

TEST_F(ConsoleState, AddAndRowPushTheEditorMenuMarkSetsTheFlagAndCloses) {
  model.addCustomer();
  EXPECT_TRUE(model.editing());
  EXPECT_TRUE(model.editingIsNew());
  const auto draft = *model.editingCustomer();
  EXPECT_FALSE(draft.id.empty());
  EXPECT_EQ(draft, (store::SyncedCustomer{draft.id, "", "", "", "", "", "", "", ""}));
  model.editorClosed();
  EXPECT_FALSE(model.editing());
  model.editCustomer("b");
  EXPECT_FALSE(model.editingIsNew());
  EXPECT_EQ(model.editingCustomerId().toStdString(), "b");
  QSignalSpy closed(&model, &CustomersConsoleModel::closeRequested);
  model.openMenu();
  EXPECT_TRUE(state().pendingContextMenu.get());
  EXPECT_EQ(closed.count(), 1);
}

TEST(CustomersConsole, OffscreenANewCustomerReachesThePicker) {
  auto fixture = testing::ScreenFixture::make("seeded");
  ASSERT_TRUE(fixture);
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomersConsole.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.waitFor([&] { return window.find("consoleList")->isVisible(); }));
  ASSERT_TRUE(window.click("consoleAdd"));
  ASSERT_TRUE(window.waitFor([&] {
    auto* title = window.find("customerEditorTitle", false);
    return title && title->isVisible();
  }));
  EXPECT_EQ(window.find("customerEditorTitle", false)->property("text").toString(),
            QStringLiteral("زبون جديد"));
  EXPECT_FALSE(window.find("customerEditorDelete", false)->isVisible());
  EXPECT_FALSE(window.find("customerEditorCancel", false)->isVisible());
  EXPECT_FALSE(window.find("customerEditorSave", false)->isEnabled());
  // Right to left: each label starts at the right edge of its field, and the typed name too.
  for (const char* key : {"name", "area", "address", "phone", "contact"}) {
    auto* label = window.find(QStringLiteral("customerLabel_%1").arg(key), false);
    auto* field = window.find(QStringLiteral("customerField_%1").arg(key), false);
    ASSERT_TRUE(label && field) << key;
    const QRectF fieldBox = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    // The drawn text: right-aligned in a right-to-left layout.
    const qreal textWidth = label->property("contentWidth").toReal();
    ASSERT_GT(textWidth, 0) << key;
    const QRectF labelBox =
        label->mapRectToScene(QRectF(label->width() - textWidth, 0, textWidth, label->height()));
    EXPECT_NEAR(labelBox.right(), fieldBox.right(), 1.0) << key;
    EXPECT_GT(labelBox.left(), fieldBox.center().x()) << key;
  }
  window.typeIntoField("customerField_name", QStringLiteral("ميني ماركت الزيتونة"));
  window.typeIntoField("customerField_area", QStringLiteral("نابلس"));
  ASSERT_TRUE(window.waitFor(
      [&] { return window.find("customerEditorSave", false)->isEnabled(); }));
  ASSERT_TRUE(window.click("customerEditorSave"));
  // The editor pops and the new customer comes back through the mirror.
  ASSERT_TRUE(window.waitFor([&] { return window.find("consoleList")->isVisible(); }));
  auto& app = fixture->app();
  std::string savedId;
  ASSERT_TRUE(window.waitFor([&] {
    for (const auto& row : app.syncedCustomers.get()) {
      if (row.name == "ميني ماركت الزيتونة") savedId = row.id;
    }
    return !savedId.empty();
  }));
  const auto& saved = *std::find_if(app.syncedCustomers->begin(), app.syncedCustomers->end(),
                                    [&](const auto& row) { return row.id == savedId; });
  EXPECT_EQ(saved.area, "نابلس");

  // The seeded shops share words with the new name ("بقالة الزيتونة 1"), so the search is the
  // whole name: it must find the new customer and nothing else.
  ClientPickerModel picker;
  picker.setContext(fixture->context());
  picker.setQuery(QStringLiteral("ميني ماركت الزيتونة"));
  ASSERT_TRUE(window.waitFor([&] {
    picker.refresh();
    return picker.listState() == QStringLiteral("rows");
  }));
  const auto& rows = picker.rowList().rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].shopId.toStdString(), savedId);
  EXPECT_EQ(rows[0].name, QStringLiteral("ميني ماركت الزيتونة"));
  // A shorter search finds it among the seeded namesakes.
  picker.setQuery(QStringLiteral("الزيتونة"));
  EXPECT_TRUE(std::any_of(picker.rowList().rows().begin(), picker.rowList().rows().end(),
                          [&](const auto& row) { return row.shopId.toStdString() == savedId; }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
