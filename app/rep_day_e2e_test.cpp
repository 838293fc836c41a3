// A rep's day through the real app: the composition root main() makes (over a temporary
// directory, an in-memory preference store and keychain, the simulated printer, a camera fed
// with pictures and a picture picker the test answers), its root view in a window, and a fresh
// development server as the platform. The test drives the window only, as a person would: taps
// and keys on items found by objectName, and the development server's own login page inside the
// Qt WebEngine window the app opens. The day: enrolment and PIN, the first sync, a printer
// paired, a sale (taps, a scanned barcode, a raised price, a discount) printed, exported,
// delivered and paid, a delivery order and a cheque queued while the platform refuses uploads and
// sent afterwards, the van loaded for the delivery order, and the wipe. At each step it saves a
// picture of the window into the output folder (DZ_REP_DAY_SHOTS, else "rep-day" in the working
// directory) and checks the server's side against what the window shows.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_composition.h"
#include "devserver/dev_server.h"
#include "engine/db/database_location.h"
#include "model/number_format.h"
#include "model/registries.h"
#include "platform/barcode/testing/barcode_images.h"
#include "platform/image_picker.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "platform/qt/qt_image_codec.h"
#include "printing/printer_manager.h"
#include "printing/receipt_builder.h"
#include "printing/thermal_render.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "platform/memory_keychain.h"
#include "platform/preferences.h"
#include "ui/kit/kit_resources.h"
#include "platform/qt/weblogin/qt_web_login_session.h"
#include "services/auth/auth_service.h"
#include "state/app_state.h"
#include "state/session_wipe.h"
#include "state/stock_transfer.h"
#include "testing/program_output.h"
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
// The seed's barcode of a product.
constexpr const char* kSeededCode = "6290000000001";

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

// Rows of `sql` on the app's database file, each row's columns joined by " ", rows by "; ".
std::string localRows(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!rows.empty()) rows += "; ";
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
          const auto* text = sqlite3_column_text(statement, c);
          if (c > 0) rows += " ";
          rows += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        }
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// A JSON number, or a number held as text, as the server's rows keep them.
double number(const nlohmann::json& value) {
  if (value.is_string()) return std::stod(value.get<std::string>());
  return value.is_number() ? value.get<double>() : 0;
}

// The text under `key` of a server row; "" when it is absent or null.
std::string text(const nlohmann::json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// `value` written as SQLite writes a REAL as text ("15.0", "12.5").
std::string formatted(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  std::string written = text;
  if (written.find_first_of(".en") == std::string::npos) written += ".0";
  return written;
}

// An order's lines as "<product> <quantity> <unit price>", ordered by product, on each side.
std::string localLines(const std::filesystem::path& file, const std::string& order) {
  return localRows(file, "SELECT product_id, quantity, unit_price FROM commerce_order_items WHERE "
                         "order_id = '" + order + "' ORDER BY product_id");
}
std::string serverLines(devserver::DevServer& server, const std::string& order) {
  std::vector<std::string> lines;
  for (const auto& id : server.data().idsWhere("commerce_order_items", "order_id", order)) {
    const auto row = *server.data().row("commerce_order_items", id);
    lines.push_back(row.value("product_id", "") + " " +
                    std::to_string(static_cast<long>(number(row.at("quantity")))) + " " +
                    formatted(number(row.at("unit_price"))));
  }
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (const auto& line : lines) joined += (joined.empty() ? "" : "; ") + line;
  return joined;
}

// The stock movements whose `column` is `value`: "<count>/<sum of quantities>", on each side.
std::string localMoves(const std::filesystem::path& file, const std::string& column,
                       const std::string& value) {
  return localCell(file, "SELECT count(*) || '/' || CAST(coalesce(sum(qty), 0) AS INTEGER) FROM "
                         "commerce_inventory_movements WHERE " + column + " = '" + value + "'");
}
std::string serverMoves(devserver::DevServer& server, const std::string& column,
                        const std::string& value) {
  const auto ids = server.data().idsWhere("commerce_inventory_movements", column, value);
  double qty = 0;
  for (const auto& id : ids) qty += number(server.data().row("commerce_inventory_movements", id)->at("qty"));
  return std::to_string(ids.size()) + "/" + std::to_string(static_cast<long>(qty));
}

std::vector<std::filesystem::path> directoryEntries(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    entries.push_back(it->path());
  }
  return entries;
}

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The standard output of `program` with `arguments`; empty when it cannot be run.
QString run(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const auto output = dz::testing::runProgram(command);
  return output ? QString::fromStdString(output->out) : QString();
}

// Whether the printed job's picture (the simulated printer shows it the right way up) holds
// exactly the raster's dots (the job carries it turned by 180 degrees).
bool sameRaster(const QImage& picture, const printing::MonoBitmap& raster) {
  if (picture.width() != raster.width || picture.height() != raster.height) return false;
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < raster.height; ++y) {
    const uchar* line = grey.constScanLine(raster.height - 1 - y);
    for (int x = 0; x < raster.width; ++x) {
      const std::uint8_t byte = raster.data[static_cast<std::size_t>(y * raster.bytesPerRow + x / 8)];
      const bool dot = (byte >> (7 - x % 8)) & 1;
      if (dot != (line[raster.width - 1 - x] < 128)) return false;
    }
  }
  return true;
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
    options.camera = camera;
    options.imagePicker = picker;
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
  // The device's camera, showing the pictures the test holds up, and its photo taker.
  std::shared_ptr<platform::qtcam::testing::ImageCameraBackend> camera =
      std::make_shared<platform::qtcam::testing::ImageCameraBackend>();
  std::shared_ptr<platform::FakeImagePicker> picker = std::make_shared<platform::FakeImagePicker>();
  std::unique_ptr<AppComposition> composition;
  std::filesystem::path shots = shotsFolder();
};

QQuickItem* item(ui::testing::ScreenWindow& window, const QString& name) {
  return window.find(name, false);
}

// True once the item named `name` is shown and lies wholly inside the window and inside every
// clipping item around it: a sheet still rising has its rows below the window's edge, and a row
// scrolled out of its list is cut off, where no finger reaches.
bool onScreen(ui::testing::ScreenWindow& window, const QString& name) {
  QQuickItem* found = item(window, name);
  if (found == nullptr || !found->isVisible() || found->opacity() <= 0) return false;
  const QRectF rect = found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
  if (!QRectF(QPointF(0, 0), window.window().size()).contains(rect)) return false;
  for (QQuickItem* around = found->parentItem(); around != nullptr; around = around->parentItem()) {
    if (around->clip() &&
        !around->mapRectToScene(QRectF(0, 0, around->width(), around->height())).contains(rect)) {
      return false;
    }
  }
  return true;
}

// True once the item named `name` is drawn at full strength: no item around it is fading.
bool settled(ui::testing::ScreenWindow& window, const QString& name) {
  QQuickItem* found = item(window, name);
  if (found == nullptr) return false;
  double opacity = 1;
  for (QQuickItem* around = found; around != nullptr; around = around->parentItem()) {
    opacity *= around->opacity();
  }
  return opacity > 0.99;
}

// Types `text` as a keyboard would into the kit's text field named `name` (its inner input).
void typeInField(ui::testing::ScreenWindow& window, const QString& name, const QString& text) {
  QQuickItem* field = item(window, name);
  ASSERT_NE(field, nullptr) << name.toStdString();
  if (auto* inner = field->property("field").value<QQuickItem*>()) field = inner;
  auto* input = field->property("input").value<QQuickItem*>();
  ASSERT_NE(input, nullptr) << name.toStdString();
  input->forceActiveFocus();
  window.pump();
  for (const QChar ch : text) {
    const int key = ch.unicode() < 0x80 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(&window.window(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(&window.window(), &release);
  }
  window.pump();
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

TEST_F(RepDayE2E, ARepsDayThroughTheWindowMatchesTheServer) {
  // The window of main(): the root view over the composition's context, at its size.
  auto window = ui::testing::rootWindow(composition->context(), [] {}, {1180, 820});
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  const auto route = [&] { return window.find(QStringLiteral("rootRoute"))->property("route"); };
  const auto typePin = [&](const char* prefix, const char* pin) {
    for (const char* digit = pin; *digit != '\0'; ++digit) {
      tapItem(window, q(prefix) + QChar::fromLatin1(*digit));
    }
  };
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("login"); }));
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
  ASSERT_TRUE(window.waitFor([&] { return item(window, row) != nullptr; }));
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
      }))
      << "products " << app().syncedProducts->size() << "/" << serverRows("commerce_products")
      << ", customers " << app().syncedCustomers->size() << "/" << serverRows("commerce_customers")
      << ", pill " << window.textOf(QStringLiteral("syncPillTitle")).toStdString();
  EXPECT_LE(app().inventoryLots->size(), serverRows("commerce_inventory_lots"));
  shoot(window, "05-synced");
  const auto dbFile = engine::databaseDirectory(platform::AppPaths(dir.path())) / "dazoru-commerce.sqlite";

  // ---- The thermal printer, paired from the settings' printer page.
  printing::PrinterManager& printer = *composition->context()->printer();
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_settings")));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("sidebarRow_printers")); }));
  tapItem(window, QStringLiteral("sidebarRow_printers"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("printerSearch")); }));
  tapItem(window, QStringLiteral("printerSearch"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("printerRow_0")); }));
  tapItem(window, QStringLiteral("printerRow_0"));
  ASSERT_TRUE(window.waitFor([&] { return printer.state().get() == printing::PrinterState::ready; }));
  shoot(window, "06-printer-paired");
  tapItem(window, QStringLiteral("settingsClose"));
  ASSERT_TRUE(window.waitFor([&] { return !onScreen(window, QStringLiteral("settingsConsole")); }));

  // ---- 3. A sale: a shop from the picker, three products by tap and one by its barcode in
  // front of the camera, a raised price, a discount, confirmed.
  const std::size_t serverOrdersBefore = serverRows("commerce_orders");
  const std::string shop = "cus-0001";
  const std::string shopName = server.data().row("commerce_customers", shop)->at("name");
  tapItem(window, QStringLiteral("switchCustomer"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("pickerSearch")); }));
  shoot(window, "07-customer-picker");
  // The rep looks the shop up by its name.
  typeInField(window, QStringLiteral("pickerSearch"), QString::fromStdString(shopName));
  const QString shopRow = q("pickerRow_") + QString::fromStdString(shop);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, shopRow); }));
  tapItem(window, shopRow);
  ASSERT_TRUE(window.waitFor([&] {
    return app().activeTab.get() == shop && !onScreen(window, QStringLiteral("pickerSearch"));
  }));
  EXPECT_EQ(window.textOf(QStringLiteral("customerChipName")).toStdString(), shopName);

  // A newcomer's device sells from the seeded van, not from the warehouse.
  ASSERT_EQ(app().storeLocationId(), kVan);
  const model::Product scanned = *model::catalogProductByBarcode(kSeededCode);
  ASSERT_GE(app().storeStock(scanned.productId), 1);
  // Three products on cards in view, with stock at the sales location.
  std::vector<model::Product> tapped;
  ASSERT_TRUE(window.waitFor([&] {
    tapped.clear();
    for (const model::Product& p : model::catalogProducts()) {
      if (p.productId != scanned.productId && app().storeStock(p.productId) >= 2 &&
          onScreen(window, q("cardAdd_") + QString::fromStdString(p.productId))) {
        tapped.push_back(p);
      }
      if (tapped.size() == 3) return true;
    }
    return false;
  }));
  for (const model::Product& p : tapped) {
    ASSERT_TRUE(tapItem(window, q("cardAdd_") + QString::fromStdString(p.productId)));
  }
  ASSERT_TRUE(window.waitFor([&] { return app().activeCart().size() == 3; }));

  tapItem(window, QStringLiteral("catalogScan"));
  ASSERT_TRUE(window.waitFor([&] { return camera->runningSources() == 1; }));
  auto* reader = window.root()->findChild<ui::BarcodeCameraReader*>();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(reader->scanner(), nullptr);
  // The seed's code carries no valid EAN-13 check digit, so its label is printed as Code 128;
  // held in front of the camera it adds one unit, once.
  const platform::Frame label = platform::testing::barcodeFrame(
      platform::BarcodeSymbology::code128, kSeededCode, 1280, 720);
  const QImage labelImage = QImage(label.bytes.data(), label.width, label.height, label.rowStride,
                                   QImage::Format_Grayscale8)
                                .copy();
  for (int frame = 0; frame < 3; ++frame) {
    camera->feed(labelImage);
    reader->scanner()->waitForDecoding();
    window.pump();
  }
  ASSERT_TRUE(window.waitFor([&] { return app().activeCart()[scanned.productId] == 1; }));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("confirmationCard")); }));
  EXPECT_EQ(window.textOf(QStringLiteral("foundName")).toStdString(), scanned.name);
  shoot(window, "08-scanned");
  tapItem(window, QStringLiteral("scannerClose"));
  ASSERT_TRUE(window.waitFor([&] { return camera->runningSources() == 0; }));
  EXPECT_EQ(app().activeCart().size(), 4u);

  // A price above the list price (so above the minimum) for a line in view, through its sheet.
  std::optional<model::Product> raised;
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* lines = item(window, QStringLiteral("cartBody"));
    if (lines == nullptr) return false;
    const QRectF view = lines->mapRectToScene(QRectF(0, 0, lines->width(), lines->height()));
    for (const auto& [id, qty] : app().activeCart()) {
      QQuickItem* price = item(window, q("linePrice_") + QString::fromStdString(id));
      if (price != nullptr && price->isVisible() &&
          view.contains(price->mapRectToScene(QRectF(0, 0, price->width(), price->height())))) {
        for (const model::Product& p : model::catalogProducts()) {
          if (p.productId == id) raised = p;
        }
        return raised.has_value();
      }
    }
    return false;
  }));
  const QString raisedId = QString::fromStdString(raised->productId);
  const double newPrice = std::floor(raised->price.value()) + 1;
  tapItem(window, q("linePrice_") + raisedId);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("priceSave")); }));
  typeInField(window, QStringLiteral("priceField"), QString::number(newPrice));
  ASSERT_TRUE(item(window, QStringLiteral("priceSave"))->isEnabled());
  tapItem(window, QStringLiteral("priceSave"));
  ASSERT_TRUE(app().priceOverride(raised->productId).has_value());
  EXPECT_NEAR(*app().priceOverride(raised->productId), newPrice, 1.0);  // the tenant's rounding
  ASSERT_TRUE(window.waitFor([&] { return !onScreen(window, QStringLiteral("priceSave")); }));

  // A discount of 5 through the footer's editor.
  window.reveal(QStringLiteral("addDiscountButton"));
  tapItem(window, QStringLiteral("addDiscountButton"));
  ASSERT_TRUE(window.waitFor([&] {
    return onScreen(window, QStringLiteral("discountField")) &&
           window.geometryOf(QStringLiteral("confirmDiscountButton")) !=
               window.geometryOf(QStringLiteral("cancelDiscountButton"));
  }));
  typeInField(window, QStringLiteral("discountField"), QStringLiteral("5"));
  tapItem(window, QStringLiteral("confirmDiscountButton"));
  ASSERT_TRUE(window.waitFor([&] { return app().discounts.get().count(shop) && app().discounts.get().at(shop) == 5; }));
  const QString firstTotal = window.textOf(QStringLiteral("footerTotal"));
  shoot(window, "09-cart");
  const auto firstCart = app().activeCart();
  window.reveal(QStringLiteral("confirmOrderButton"));
  tapItem(window, QStringLiteral("confirmOrderButton"));
  ASSERT_TRUE(window.waitFor([&] { return app().lastPlacedOrderId.get().has_value(); }));
  const std::string firstOrder = *app().lastPlacedOrderId.get();
  ASSERT_TRUE(window.waitFor([&] { return app().lastConfirmedReceipt.get().has_value(); }));
  const state::ReceiptSnapshot firstReceipt = *app().lastConfirmedReceipt.get();
  EXPECT_EQ(QString::fromStdString(model::formatNumber(
                firstReceipt.total, static_cast<int>(app().tenant->currencyDecimals))),
            firstTotal);
  ASSERT_TRUE(window.waitFor([&] {
    return localCell(dbFile, "SELECT count(*) FROM commerce_order_items WHERE order_id = '" +
                                 firstOrder + "'") == "4";
  }));
  EXPECT_EQ(localCell(dbFile, "SELECT customer_id || ' ' || status || ' ' || fulfillment_mode || ' ' || "
                              "discount FROM commerce_orders WHERE id = '" + firstOrder + "'"),
            shop + " confirmed van 5.0");
  for (const auto& [product, qty] : firstCart) {
    EXPECT_EQ(localCell(dbFile, "SELECT quantity FROM commerce_order_items WHERE order_id = '" +
                                    firstOrder + "' AND product_id = '" + product + "'"),
              std::to_string(qty))
        << product;
  }
  QQuickItem* confirmed = item(window, QStringLiteral("orderConfirmedModal"));
  ASSERT_NE(confirmed, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return confirmed->isVisible(); }));
  shoot(window, "10-confirmed");

  // ---- 4. The confirmed order: printed, exported as A4, delivered, paid in cash.
  std::string cashPayment;
  EXPECT_TRUE(window.textOf(QStringLiteral("confirmedTotal")).contains(firstTotal))
      << window.textOf(QStringLiteral("confirmedTotal")).toStdString();
  // Printed: the simulated printer's job is the receipt's raster.
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("confirmedPrint")); }));
  tapItem(window, QStringLiteral("confirmedPrint"));
  const auto printedFile = dir.path() / "printed" / "receipt-1.png";
  ASSERT_TRUE(window.waitFor([&] { return std::filesystem::exists(printedFile); }));
  ASSERT_TRUE(window.waitFor([&] { return printer.state().get() == printing::PrinterState::ready; }));
  const auto expected = printing::renderReceiptBitmap(
      printing::receiptDataFromSnapshot(firstReceipt), printing::kReceiptWidthDots,
      app().tenant.get());
  ASSERT_TRUE(expected.has_value());
  EXPECT_TRUE(sameRaster(QImage(QString::fromStdString(printedFile.string())), *expected))
      << "the printed job is the receipt's raster";
  std::filesystem::copy_file(printedFile, shots / "receipt-printed.png",
                             std::filesystem::copy_options::overwrite_existing);

  // Exported as A4: one page of 595 x 842 points that names the shop.
  tapItem(window, QStringLiteral("confirmedShareA4"));
  QObject* share = item(window, QStringLiteral("confirmedShareA4"))->property("model").value<QObject*>();
  ASSERT_NE(share, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return share->property("sheetOpen").toBool(); }));
  const std::filesystem::path pdf = share->property("fileUrl").toUrl().toLocalFile().toStdString();
  ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
  std::filesystem::copy_file(pdf, shots / "receipt-a4.pdf",
                             std::filesystem::copy_options::overwrite_existing);
  shoot(window, "11-exported");
  EXPECT_NE(run("pdfinfo", {pdf.string()}).indexOf(QStringLiteral("595 x 842")), -1);
  // The shop's name in its text; Western digits inside Arabic text are drawn but not kept as
  // text (a known limit of the export), so its words are looked for without them.
  QString nameWords = QString::fromStdString(shopName);
  nameWords.remove(QRegularExpression(QStringLiteral("[0-9]")));
  const QString pdfText = run("pdftotext", {pdf.string(), "-"});
  EXPECT_TRUE(pdfText.contains(nameWords.simplified())) << pdfText.toStdString();
  // A tap beside the popup closes it.
  window.click(item(window, QStringLiteral("shareSheet")), QPointF(4, 4));
  ASSERT_TRUE(window.waitFor([&] { return !share->property("sheetOpen").toBool(); }));
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "the export goes with its popup";

  // Delivered on the offered date.
  tapItem(window, QStringLiteral("confirmedDeliver"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("confirmedDeliverConfirm")); }));
  EXPECT_TRUE(item(window, QStringLiteral("confirmedDeliverDate"))->isVisible());
  tapItem(window, QStringLiteral("confirmedDeliverConfirm"));
  ASSERT_TRUE(window.waitFor([&] {
    return localCell(dbFile, "SELECT status FROM commerce_orders WHERE id = '" + firstOrder + "'") ==
           "delivered";
  }));

  // Paid in part, in cash.
  tapItem(window, QStringLiteral("confirmedPayment"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("paymentConfirm")); }));
  typeInField(window, QStringLiteral("paymentAmount"), QStringLiteral("20"));
  tapItem(window, QStringLiteral("paymentMethod0"));
  ASSERT_TRUE(window.waitFor([&] { return settled(window, QStringLiteral("paymentConfirm")); }));
  shoot(window, "12-cash-payment");
  tapItem(window, QStringLiteral("paymentConfirm"));
  ASSERT_TRUE(window.waitFor([&] {
    cashPayment = localCell(dbFile, "SELECT id FROM commerce_payments WHERE customer_id = '" +
                                        shop + "' AND amount = 20");
    return !cashPayment.empty();
  }));
  EXPECT_EQ(localCell(dbFile, "SELECT order_id FROM commerce_payments WHERE id = '" + cashPayment + "'"),
            firstOrder);
  tapItem(window, QStringLiteral("confirmedDone"));
  ASSERT_TRUE(window.waitFor([&] { return !app().lastConfirmedReceipt.get().has_value(); }));
  ASSERT_TRUE(window.waitFor([&] { return !confirmed->isVisible(); }));

  // ---- 5. Offline: the platform refuses every upload. A second order, for delivery, and a
  // cheque with its photo wait in the queue.
  server.faults().set("mutations", devserver::Fault::serverError);
  server.faults().set("cheque_upload", devserver::Fault::serverError);
  const model::Product& second = tapped.back();
  const QString secondId = QString::fromStdString(second.productId);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, q("cardAdd_") + secondId); }));
  tapItem(window, q("cardAdd_") + secondId);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, q("cardStepper_") + secondId); }));
  window.click(item(window, q("cardStepper_") + secondId)->findChild<QQuickItem*>(QStringLiteral("stepperPlus")));
  ASSERT_TRUE(window.waitFor([&] { return app().activeCart()[second.productId] == 2; }));
  tapItem(window, QStringLiteral("modeOption_delivery"));
  ASSERT_TRUE(window.waitFor([&] { return app().draftFulfillmentMode.get() == model::FulfillmentMode::delivery; }));
  window.reveal(QStringLiteral("confirmOrderButton"));
  tapItem(window, QStringLiteral("confirmOrderButton"));
  ASSERT_TRUE(window.waitFor([&] {
    return app().lastPlacedOrderId.get().has_value() && *app().lastPlacedOrderId.get() != firstOrder;
  }));
  const std::string secondOrder = *app().lastPlacedOrderId.get();
  ASSERT_TRUE(window.waitFor([&] { return confirmed->isVisible(); }));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("confirmedDone")); }));
  tapItem(window, QStringLiteral("confirmedDone"));
  ASSERT_TRUE(window.waitFor([&] { return !confirmed->isVisible(); }));

  // The cheque, from the customer strip's payment button, with a photo from the camera.
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("recordPayment")); }));
  tapItem(window, QStringLiteral("recordPayment"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("paymentConfirm")); }));
  typeInField(window, QStringLiteral("paymentAmount"), QStringLiteral("15"));
  tapItem(window, QStringLiteral("paymentMethod2"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("chequeCapture")); }));
  tapItem(window, QStringLiteral("chequeCapture"));
  // The full-screen picture taker on the device's camera: the cheque held up, the shutter.
  ASSERT_TRUE(window.waitFor([&] { return camera->runningSources() == 1; }));
  const QSize cheque(640, 280);
  QImage chequeImage(cheque, QImage::Format_RGB32);
  chequeImage.fill(QColor(0x33, 0x66, 0xAA));
  camera->feed(chequeImage);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("cameraShutter")) &&
                                          item(window, QStringLiteral("cameraShutter"))->isEnabled(); }));
  shoot(window, "13-cheque-camera");
  tapItem(window, QStringLiteral("cameraShutter"));
  ASSERT_TRUE(window.waitFor([&] { return camera->runningSources() == 0; }));
  EXPECT_EQ(picker->pendingCount(), 0u);
  ASSERT_TRUE(window.waitFor([&] {
    return onScreen(window, QStringLiteral("chequeCard")) && settled(window, QStringLiteral("paymentConfirm"));
  }));
  shoot(window, "13-cheque");
  tapItem(window, QStringLiteral("paymentConfirm"));
  const auto chequesDir = platform::AppPaths(dir.path()).applicationSupport() / "cheques";
  std::filesystem::path chequeFile;
  ASSERT_TRUE(window.waitFor([&] {
    for (const auto& entry : directoryEntries(chequesDir)) chequeFile = entry;
    return !chequeFile.empty();
  }));
  const std::string chequePayment = chequeFile.stem().string();
  EXPECT_TRUE(window.waitFor([&] {
    return localCell(dbFile, "SELECT customer_id || ' ' || amount FROM commerce_payments WHERE id = '" +
                                 chequePayment + "'") == shop + " 15.0";
  }));
  const std::string chequeJpeg = fileBytes(chequeFile);
  ASSERT_FALSE(chequeJpeg.empty());
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(chequeJpeg)).size(), cheque);

  // Both wait in the queue, and the pill says how many.
  ASSERT_TRUE(window.waitFor([&] {
    return app().queueCount.get() >= 2 &&
           window.textOf(QStringLiteral("syncPillBadgeText")).toInt() >= 2;
  })) << app().queueCount.get();
  EXPECT_FALSE(server.data().hasRow("commerce_orders", secondOrder));
  EXPECT_FALSE(server.data().hasRow("commerce_payments", chequePayment));
  shoot(window, "14-offline-queued");

  // Back online: the rep syncs from the sync panel; the queue drains and the photo goes up.
  server.faults().clear("mutations");
  server.faults().clear("cheque_upload");
  window.click(QStringLiteral("syncPill"));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("syncNow")) != nullptr; }));
  shoot(window, "15-sync-panel");
  tapItem(window, QStringLiteral("syncNow"));
  ASSERT_TRUE(window.waitFor([&] { return app().queueCount.get() == 0; }));
  ASSERT_TRUE(window.waitFor([&] { return !std::filesystem::exists(chequeFile); }));
  const auto uploads = server.recorder().matching("/api/commerce/payments/" + chequePayment + "/check");
  ASSERT_FALSE(uploads.empty());
  EXPECT_NE(uploads.back().body.find(chequeJpeg), std::string::npos)
      << "the photo on the server is the one the app took";
  shoot(window, "16-online-drained");
  // The pill's badge has gone with the queue, and the refused uploads are no longer reported:
  // they went through.
  ASSERT_TRUE(window.waitFor([&] { return !onScreen(window, QStringLiteral("syncPillBadge")); }));
  ASSERT_TRUE(window.waitFor([&] { return !app().lastSyncError.get().has_value(); }));
  window.click(QStringLiteral("syncPill"));
  window.pump();

  // The server holds each order once, with the lines, payments and stock moves the app shows.
  EXPECT_EQ(serverRows("commerce_orders"), serverOrdersBefore + 2);
  for (const std::string& order : {firstOrder, secondOrder}) {
    const auto row = server.data().row("commerce_orders", order);
    ASSERT_TRUE(row.has_value()) << order;
    EXPECT_EQ(row->value("status", ""),
              localCell(dbFile, "SELECT status FROM commerce_orders WHERE id = '" + order + "'"));
    EXPECT_EQ(row->value("fulfillment_mode", ""),
              localCell(dbFile, "SELECT fulfillment_mode FROM commerce_orders WHERE id = '" + order + "'"));
    EXPECT_EQ(serverLines(server, order), localLines(dbFile, order)) << order;
    EXPECT_EQ(serverMoves(server, "ref_id", order), localMoves(dbFile, "ref_id", order)) << order;
  }
  EXPECT_EQ(number(server.data().row("commerce_orders", firstOrder)->at("discount")), 5);
  EXPECT_NE(serverMoves(server, "ref_id", firstOrder), "0/0");  // a van sale takes stock
  EXPECT_EQ(serverMoves(server, "ref_id", firstOrder),            // and from the van
            localCell(dbFile, "SELECT count(*) || '/' || CAST(sum(qty) AS INTEGER) FROM "
                              "commerce_inventory_movements WHERE ref_id = '" + firstOrder +
                              "' AND from_location_id = '" + kVan + "'"));
  EXPECT_EQ(serverMoves(server, "ref_id", secondOrder), "0/0");  // a delivery order does not
  for (const std::string& payment : {cashPayment, chequePayment}) {
    const auto row = server.data().row("commerce_payments", payment);
    ASSERT_TRUE(row.has_value()) << payment;
    EXPECT_EQ(text(*row, "customer_id") + " " + formatted(number(row->at("amount"))) + " " +
                  text(*row, "method") + " " + text(*row, "order_id"),
              localCell(dbFile, "SELECT customer_id || ' ' || amount || ' ' || method || ' ' || "
                                "coalesce(order_id, '') FROM commerce_payments WHERE id = '" + payment + "'"));
  }

  // ---- 6. The van loaded for the delivery order: the move-stock console, its orders picker.
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_move")));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("stockTransferScreen")); }));
  // The console opens on the van the device sells from; the rep loads it from the warehouse.
  ASSERT_EQ(app().loadSourceLocationId.get(), kVan);
  ASSERT_TRUE(tapItem(window, QStringLiteral("sourceChip")));
  const QString warehouseEntry = QStringLiteral("sourceChipMenu_loc-warehouse");
  ASSERT_TRUE(window.waitFor([&] { return item(window, warehouseEntry) != nullptr; }));
  ASSERT_TRUE(tapItem(window, warehouseEntry));
  ASSERT_EQ(app().loadSourceLocationId.get(), "loc-warehouse");
  tapItem(window, QStringLiteral("toolbar_fromOrders"));
  const QString orderRow = q("pickerRow_") + QString::fromStdString(secondOrder);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, orderRow); }));
  tapItem(window, orderRow);
  shoot(window, "17-orders-for-the-van");
  tapItem(window, QStringLiteral("pickerHeaderAction"));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("orderLoadPicker")) == nullptr; }));
  EXPECT_EQ(app().loadDraft.get(), (state::LoadDraft{{second.productId, 2}}));
  ASSERT_TRUE(tapItem(window, QStringLiteral("targetChip")));
  const QString vanEntry = QStringLiteral("targetChipMenu_") + q(kVan);
  ASSERT_TRUE(window.waitFor([&] { return item(window, vanEntry) != nullptr; }));
  ASSERT_TRUE(tapItem(window, vanEntry));
  ASSERT_EQ(app().loadTargetLocationId.get(), kVan);
  shoot(window, "18-van-load");
  QQuickItem* confirmLoad = item(window, QStringLiteral("confirmTransfer"));
  ASSERT_NE(confirmLoad, nullptr);
  ASSERT_TRUE(confirmLoad->isEnabled());
  window.click(confirmLoad);
  ASSERT_TRUE(window.waitFor([&] { return app().loadDraft->empty() && !app().vanLoadCommitting.get(); }));
  EXPECT_EQ(localCell(dbFile, "SELECT loaded_location_id FROM commerce_orders WHERE id = '" + secondOrder + "'"),
            kVan);
  const std::string loadRef = localCell(
      dbFile, "SELECT ref_id FROM commerce_inventory_movements WHERE product_id = '" +
                  second.productId + "' AND to_location_id = '" + kVan + "' ORDER BY rowid DESC LIMIT 1");
  ASSERT_FALSE(loadRef.empty());
  EXPECT_EQ(localMoves(dbFile, "ref_id", loadRef), "1/2");
  // Sent at once: the server holds the move and the order's van.
  ASSERT_TRUE(window.waitFor([&] {
    const auto order = server.data().row("commerce_orders", secondOrder);
    return app().queueCount.get() == 0 && order && order->value("loaded_location_id", "") == kVan &&
           serverMoves(server, "ref_id", loadRef) == localMoves(dbFile, "ref_id", loadRef);
  })) << serverMoves(server, "ref_id", loadRef);
  ASSERT_TRUE(window.waitFor([&] { return !onScreen(window, QStringLiteral("syncPillBadge")); }));
  shoot(window, "19-van-loaded");

  // ---- 7. The shop's hub from the customer strip: today's first order in its activity,
  // printed again. Then a customer made from the picker becomes the active one, and a product
  // made from the menu; both reach the server once the queue drains.
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_sell")));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("stripCustomer")); }));
  tapItem(window, QStringLiteral("stripCustomer"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("hubTab_activity")); }));
  EXPECT_EQ(window.textOf(QStringLiteral("hubTitle")).toStdString(), shopName);
  tapItem(window, QStringLiteral("hubTab_activity"));
  auto* feed = window.root()->findChild<ui::ActivityFeedModel*>();
  ASSERT_NE(feed, nullptr);
  int firstRow = -1;
  ASSERT_TRUE(window.waitFor([&] {
    const auto& rows = feed->entryList().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].value("rawId").toString().toStdString() == firstOrder) firstRow = static_cast<int>(i);
    }
    return firstRow >= 0;
  }));
  const QString firstEntry = QStringLiteral("orderEntry_%1").arg(firstRow);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, firstEntry + q("_summary")); }));
  tapItem(window, firstEntry + q("_summary"));
  ASSERT_TRUE(window.waitFor([&] {
    return onScreen(window, firstEntry + q("_print")) && settled(window, firstEntry + q("_print"));
  }));
  shoot(window, "20-hub-activity");
  tapItem(window, firstEntry + q("_print"));
  const auto reprintedFile = dir.path() / "printed" / "receipt-2.png";
  ASSERT_TRUE(window.waitFor([&] { return std::filesystem::exists(reprintedFile); }));
  ASSERT_TRUE(window.waitFor([&] { return printer.state().get() == printing::PrinterState::ready; }));
  const auto reprint = feed->receiptFor(QString::fromStdString(firstOrder));
  ASSERT_TRUE(reprint.has_value());
  const auto reprintRaster =
      printing::renderReceiptBitmap(*reprint, printing::kReceiptWidthDots, app().tenant.get());
  ASSERT_TRUE(reprintRaster.has_value());
  EXPECT_TRUE(sameRaster(QImage(QString::fromStdString(reprintedFile.string())), *reprintRaster))
      << "the reprinted job is the order's receipt raster";
  tapItem(window, QStringLiteral("hubClose"));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("customerHub")) == nullptr; }));

  // A new customer from the picker: saved, it is the shop the rep now sells to.
  tapItem(window, QStringLiteral("switchCustomer"));
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, QStringLiteral("pickerNewCustomer")); }));
  tapItem(window, QStringLiteral("pickerNewCustomer"));
  ASSERT_TRUE(window.waitFor([&] {
    return onScreen(window, QStringLiteral("customerEditorSave")) &&
           settled(window, QStringLiteral("customerEditorSave")) &&
           !onScreen(window, QStringLiteral("pickerSearch"));
  }));
  EXPECT_EQ(window.textOf(QStringLiteral("customerEditorTitle")).toStdString(), "زبون جديد");
  const std::string newShopName = "بقالة الندى";
  typeInField(window, QStringLiteral("customerField_name"), QString::fromStdString(newShopName));
  typeInField(window, QStringLiteral("customerField_area"), QStringLiteral("الحي الشرقي"));
  shoot(window, "21-new-customer");
  ASSERT_TRUE(item(window, QStringLiteral("customerEditorSave"))->isEnabled());
  tapItem(window, QStringLiteral("customerEditorSave"));
  ASSERT_TRUE(window.waitFor([&] {
    return app().activeShop().has_value() && app().activeShop()->name == newShopName;
  }));
  const std::string newShop = app().activeTab.get();
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("customerEditor")) == nullptr; }));
  EXPECT_EQ(window.textOf(QStringLiteral("stripShopName")).toStdString(), newShopName);

  // A new product from the menu.
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_newProduct")));
  ASSERT_TRUE(window.waitFor([&] {
    return onScreen(window, QStringLiteral("productEditorSave")) &&
           settled(window, QStringLiteral("productEditorSave"));
  }));
  EXPECT_EQ(window.textOf(QStringLiteral("productEditorTitle")).toStdString(), "منتج جديد");
  const std::string newProductName = "عصير برتقال طبيعي";
  typeInField(window, QStringLiteral("productName"), QString::fromStdString(newProductName));
  typeInField(window, QStringLiteral("productPrice"), QStringLiteral("7.5"));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("productEditorSave"))->isEnabled(); }));
  shoot(window, "22-new-product");
  tapItem(window, QStringLiteral("productEditorSave"));
  ASSERT_TRUE(window.waitFor([&] { return item(window, QStringLiteral("productEditorView")) == nullptr; }));
  std::string newProduct;
  ASSERT_TRUE(window.waitFor([&] {
    for (const auto& product : app().syncedProducts.get()) {
      if (product.name == newProductName) newProduct = product.id;
    }
    return !newProduct.empty();
  }));

  // Both on the server once the queue has drained.
  ASSERT_TRUE(window.waitFor([&] {
    return app().queueCount.get() == 0 && server.data().hasRow("commerce_customers", newShop) &&
           server.data().hasRow("commerce_products", newProduct);
  })) << app().queueCount.get();
  EXPECT_EQ(text(*server.data().row("commerce_customers", newShop), "name"), newShopName);
  EXPECT_EQ(text(*server.data().row("commerce_products", newProduct), "name"), newProductName);
  ASSERT_TRUE(window.waitFor([&] { return !onScreen(window, QStringLiteral("syncPillBadge")); }));
  shoot(window, "23-created-synced");

  // ---- 8. Wipe the device from the shell's menu.
  ui::MainShellModel* shell = ui::testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  shell->setSyncOpen(false);
  window.pump();
  window.click(QStringLiteral("menuButton"));
  ASSERT_TRUE(tapItem(window, QStringLiteral("menu_wipe")));
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("wipeDialog"))->isVisible(); }));
  shoot(window, "24-wipe-dialog");
  window.click(ui::testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmAction")));
  ASSERT_TRUE(window.waitFor([&] { return route() == QStringLiteral("login"); }));
  ASSERT_TRUE(window.waitFor([&] { return item(window, row) == nullptr; }));
  shoot(window, "25-wiped");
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
  const auto support = platform::AppPaths(dir.path()).applicationSupport();
  ASSERT_TRUE(std::filesystem::exists(support));
  for (const auto name : state::kWipedDirectories) {
    EXPECT_FALSE(std::filesystem::exists(support / name)) << name;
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
