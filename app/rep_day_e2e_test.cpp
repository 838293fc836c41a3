// A rep's day through the real app: the composition root main() makes (over a temporary
// directory, an in-memory preference store and keychain, and the simulated printer), its root
// view in a window, and a fresh development server as the platform. The test drives the window
// only, as a person would: taps and keys on items found by objectName, and the development
// server's own login page inside the Qt WebEngine window the app opens. At each step it saves a
// picture of the window into the output folder (DZ_REP_DAY_SHOTS, else "rep-day" in the working
// directory) and checks the server's side against what the window shows.
#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_composition.h"
#include "devserver/dev_server.h"
#include "engine/db/database_location.h"
#include "platform/memory_keychain.h"
#include "platform/preferences.h"
#include "ui/kit/kit_resources.h"
#include "platform/qt/weblogin/qt_web_login_session.h"
#include "services/auth/auth_service.h"
#include "state/app_state.h"
#include "state/session_wipe.h"
#include "testing/temp_dir.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::app {
namespace {

using namespace std::chrono_literals;
using ui::testing::q;

// The first rep the development server's login page offers (its form's default choice).
constexpr const char* kRep = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
constexpr const char* kVan = "loc-van-1";

std::filesystem::path shotsFolder() {
  const char* chosen = std::getenv("DZ_REP_DAY_SHOTS");
  return chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen)
                                              : std::filesystem::current_path() / "rep-day";
}

// Column 0 of the first row of `sql` on the app's database file, read on its own connection.
std::string localCell(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

class RepDayE2E : public ::testing::Test {
 protected:
  RepDayE2E() {
    AppCompositionOptions options;
    options.preferences = preferences;
    options.paths = platform::AppPaths(dir.path());
    options.keychain = keychain;
    options.simulatedPrinterOutput = dir.path() / "printed";
    options.backend = model::BackendConfiguration{server.baseUrl(), server.baseUrl()};
    composition = std::make_unique<AppComposition>(std::move(options));
    std::filesystem::create_directories(shots);
  }

  state::AppState& app() { return composition->context()->app(); }

  // The window's picture, saved as `name`.png in the output folder.
  void shoot(ui::testing::ScreenWindow& window, const std::string& name) {
    window.pump();
    const QString file = QString::fromStdString((shots / (name + ".png")).string());
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
  }

  devserver::DevServer server;
  dz::testing::TempDir dir;
  std::shared_ptr<platform::MemoryPreferences> preferences =
      std::make_shared<platform::MemoryPreferences>();
  std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
  std::unique_ptr<AppComposition> composition;
  std::filesystem::path shots = shotsFolder();
};

QQuickItem* item(ui::testing::ScreenWindow& window, const QString& name) {
  return window.find(name, false);
}

bool tapItem(ui::testing::ScreenWindow& window, const QString& name) {
  QQuickItem* found = item(window, name);
  if (found == nullptr) {
    ADD_FAILURE() << "no item named " << name.toStdString();
    return false;
  }
  window.click(found);
  return true;
}

TEST_F(RepDayE2E, EnrolSyncMoveStockOfflineAndWipeThroughTheWindow) {
  // The window of main(): the root view over the composition's context, at its size.
  auto window = ui::testing::rootWindow(composition->context(), [] {}, {1180, 820});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  const auto route = [&] { return window.find(QStringLiteral("rootRoute"))->property("route"); };
  const auto typePin = [&](const char* prefix, const char* pin) {
    for (const char* digit = pin; *digit != '\0'; ++digit) {
      tapItem(window, q(prefix) + QChar::fromLatin1(*digit));
    }
  };
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("login"); }, 20s));
  shoot(window, "01-sign-in");

  // ---- 1. Enrol at the web sign-in, set the PIN; lock; a wrong PIN; the right one.
  window.click(QStringLiteral("newRepRow"));
  window.typeIntoField(QStringLiteral("slugField"), QStringLiteral("acme"));
  typePin("enrollKey", "2580");
  shoot(window, "02-enrol-form");
  // The rep answers the login page the app opens: the form's default rep, submitted.
  QTimer signIn;
  QObject::connect(&signIn, &QTimer::timeout, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* view = qobject_cast<QWebEngineView*>(widget); view && view->isVisible()) {
        view->page()->runJavaScript("document.forms.length && document.forms[0].submit()");
      }
    }
  });
  signIn.start(250ms);
  window.click(QStringLiteral("enrollSubmit"));
  const QString row = QStringLiteral("rosterRow:") + q(kRep);
  ASSERT_TRUE(window.waitFor([&] { return item(window, row) != nullptr; }, 30s));
  signIn.stop();
  EXPECT_EQ(route(), QStringLiteral("login"));  // enrolling does not unlock
  EXPECT_EQ(server.recorder().matching("/oauth/token").size(), 1u);
  shoot(window, "03-roster");

  tapItem(window, row);
  typePin("pinKey", "2580");
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("shell"); }));

  // The shell's lock: the menu's logout entry keeps the data and shows the roster again.
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_logout")));
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("login"); }));
  ASSERT_TRUE(window.waitFor([&] { return item(window, row) != nullptr; }));
  tapItem(window, row);
  typePin("pinKey", "1111");
  ASSERT_TRUE(window.waitFor([&] {
    return window.textOf(QStringLiteral("pinMessage")).startsWith(q("الرمز غير صحيح"));
  }));
  EXPECT_EQ(route(), QStringLiteral("login"));
  shoot(window, "04-wrong-pin");
  // The pad takes digits again once it has emptied the wrong PIN; the message stays.
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("pinDots"))->property("filled").toInt() == 0; }));
  typePin("pinKey", "2580");
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("shell"); }));
  EXPECT_EQ(app().currentAgentId.get(), std::optional<std::string>(kRep));

  // ---- 2. The first sync: catalogue, customers and stock as the server holds them.
  const auto serverRows = [&](const char* table) {
    return static_cast<std::size_t>(server.data().rowCount(table));
  };
  ASSERT_GT(serverRows("commerce_products"), 0u);
  ASSERT_TRUE(window.waitFor(
      [&] {
        return app().syncedProducts->size() == serverRows("commerce_products") &&
               app().syncedCustomers->size() == serverRows("commerce_customers") &&
               !app().inventoryLots->empty() &&
               window.textOf(QStringLiteral("syncPillTitle")) == q("متزامن");
      },
      30s))
      << "products " << app().syncedProducts->size() << "/" << serverRows("commerce_products")
      << ", customers " << app().syncedCustomers->size() << "/" << serverRows("commerce_customers")
      << ", pill " << window.textOf(QStringLiteral("syncPillTitle")).toStdString();
  EXPECT_LE(app().inventoryLots->size(), serverRows("commerce_inventory_lots"));
  shoot(window, "05-synced");

  // ---- Moving stock to the van while the platform refuses every upload.
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_move")));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("stockTransferScreen")); }));
  const std::string source = app().loadSourceLocationId.get();
  ASSERT_FALSE(source.empty());
  ASSERT_NE(source, kVan);
  // The first product on screen that the source holds.
  std::string product;
  ASSERT_TRUE(window.waitFor([&] {
    for (const auto& p : app().syncedProducts.get()) {
      if (app().loadSourceStock(p.id) > 0 && item(window, q("cardAdd_") + QString::fromStdString(p.id))) {
        product = p.id;
        return true;
      }
    }
    return false;
  }));
  ASSERT_TRUE(tapItem(window, q("cardAdd_") + QString::fromStdString(product)));
  ASSERT_TRUE(window.waitFor([&] { return app().loadDraft->count(product) == 1; }));
  ASSERT_TRUE(tapItem(window, QStringLiteral("targetChip")));
  const QString vanEntry = QStringLiteral("targetChipMenu_") + q(kVan);
  ASSERT_TRUE(window.waitFor([&] { return item(window, vanEntry) != nullptr; }));
  ASSERT_TRUE(tapItem(window, vanEntry));
  ASSERT_EQ(app().loadTargetLocationId.get(), kVan);
  shoot(window, "06-transfer-list");

  const std::size_t serverMovementsBefore = serverRows("commerce_inventory_movements");
  server.faults().set("mutations", devserver::Fault::serverError);
  QQuickItem* confirm = item(window, QStringLiteral("confirmTransfer"));
  ASSERT_NE(confirm, nullptr);
  ASSERT_TRUE(confirm->isEnabled());
  window.click(confirm);
  ASSERT_TRUE(window.waitFor([&] { return app().loadDraft->empty() && !app().vanLoadCommitting.get(); }, 20s));
  // Queued, and the pill's badge says how many.
  ASSERT_TRUE(window.waitFor([&] {
    return app().queueCount.get() >= 1 &&
           !window.textOf(QStringLiteral("syncPillBadgeText")).isEmpty();
  }, 20s));
  EXPECT_EQ(serverRows("commerce_inventory_movements"), serverMovementsBefore);
  const auto dbFile = engine::databaseDirectory(platform::AppPaths(dir.path())) / "dazoru-commerce.sqlite";
  const std::string ref = localCell(
      dbFile, "SELECT ref_id FROM commerce_inventory_movements WHERE product_id = '" + product +
                  "' AND to_location_id = '" + kVan + "' ORDER BY rowid DESC LIMIT 1");
  ASSERT_FALSE(ref.empty());
  const std::string localMoved = localCell(
      dbFile, "SELECT count(*) || '/' || sum(qty) FROM commerce_inventory_movements WHERE ref_id = '" +
                  ref + "'");
  EXPECT_EQ(localMoved.substr(localMoved.find('/')), "/1");
  shoot(window, "07-offline-queued");

  // Back online: the rep asks for a sync from the sync panel, the queue drains, and the server
  // holds the movements exactly once.
  server.faults().clear("mutations");
  window.click(QStringLiteral("syncPill"));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("syncNow")) != nullptr; }));
  shoot(window, "08-sync-panel");
  tapItem(window, QStringLiteral("syncNow"));
  ASSERT_TRUE(window.waitFor([&] { return app().queueCount.get() == 0; }, 30s));
  const auto held = server.data().idsWhere("commerce_inventory_movements", "ref_id", ref);
  double heldQty = 0;
  for (const auto& id : held) {
    const auto qty = server.data().row("commerce_inventory_movements", id)->at("qty");
    heldQty += qty.is_string() ? std::stod(qty.get<std::string>()) : qty.get<double>();
  }
  EXPECT_EQ(std::to_string(held.size()) + "/" + std::to_string(static_cast<long>(heldQty)),
            localMoved);
  EXPECT_EQ(serverRows("commerce_inventory_movements"), serverMovementsBefore + held.size());
  ASSERT_TRUE(window.waitFor([&] { return window.textOf(QStringLiteral("syncPillTitle")) == q("متزامن"); }, 20s));
  shoot(window, "09-online-drained");

  // ---- 7. Wipe the device from the shell's menu.
  ui::MainShellModel* shell = ui::testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  shell->setSyncOpen(false);
  window.pump();
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_wipe")));
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("wipeDialog"))->isVisible(); }));
  shoot(window, "10-wipe-dialog");
  window.click(QStringLiteral("wipeDialogAction"));
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("login"); }, 30s));
  ASSERT_TRUE(window.waitFor([&] { return item(window, row) == nullptr; }));
  shoot(window, "11-wiped");
  EXPECT_EQ(app().currentAgentId.get(), std::nullopt);
  EXPECT_EQ(server.recorder().matching("/oauth/revoke").size(), 1u);
  // Nothing of the rep is left: no keychain item, no preference of the app, none of the app's
  // files, no synced row.
  EXPECT_EQ(keychain->size(), 0u);
  // The wipe ends by settling the sync state after the roster has gone.
  ASSERT_TRUE(window.waitFor([&] {
    return app().lastSync.get() == state::kNeverSynced &&
           preferences->getString(state::kLastSyncKey) == std::optional<std::string>(state::kNeverSynced);
  }));
  // The app's preferences left are the wiped state's own defaults; the device identifier stays.
  for (const auto& key : preferences->keys()) {
    if (!key.starts_with("dazoruCommerce.") && !key.starts_with("derera.")) continue;
    const nlohmann::json value = *preferences->get(key);
    if (key == state::kLastSyncKey) {
      EXPECT_EQ(value, state::kNeverSynced);
    } else if (key == state::kActiveTabKey) {
      EXPECT_EQ(value, "");
    } else if (key == state::kOpenTabsKey) {
      EXPECT_EQ(value, nlohmann::json::array());
    } else if (key == "dazoruCommerce.tenant") {
      EXPECT_EQ(value.value("workspaceName", "?"), "");
      EXPECT_EQ(value.value("boundLocationId", "?"), "");
    } else {
      ADD_FAILURE() << key << " = " << value.dump();
    }
  }
  EXPECT_EQ(app().lastSync.get(), state::kNeverSynced);
  for (const auto name : state::kWipedDirectories) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
  }
  ASSERT_TRUE(window.waitFor([&] { return app().syncedProducts->empty() && app().syncedCustomers->empty(); }));
  for (const char* table : {"commerce_products", "commerce_customers", "commerce_inventory_movements",
                            "commerce_inventory_lots"}) {
    EXPECT_EQ(localCell(dbFile, std::string("SELECT count(*) FROM ") + table), "0") << table;
  }
  // Qt WebEngine says once that it draws without a GPU (the sign-in page runs with it disabled).
  QStringList warnings = window.warnings();
  warnings.removeIf([](const QString& w) { return w.trimmed() == QStringLiteral("No suitable graphics backend found"); });
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace dz::app

// The program's application: a widgets application (the sign-in page is a Qt WebEngine window)
// made as main() makes it, on the offscreen platform unless another is chosen, with Qt Quick's
// software renderer.
int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
  dz::platform::qt::registerWebLoginCallbackScheme(std::string(dz::services::auth::kCallbackScheme));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QApplication app(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  dz::ui::installAppFont();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
