// The stock transfer screen: the split of a line into moved and new units, the list's lines,
// count, confirm rule and hint, the cards' source chips, the layout breakpoint, the default
// source and scans; a transfer against a real app state with its lots and movements checked;
// and the screen driven offscreen in the shell, in move mode, down to the development server;
// a scan in move mode, from a camera frame to the transfer list; the source stock label read in
// the layout's direction.
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTextOption>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <source_location>
#include <vector>

#include "model/registries.h"
#include "platform/barcode/testing/barcode_images.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_grid_model.h"
#include "ui/kit/theme.h"
#include "ui/scanning/barcode_camera_reader.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/screen_fixture.h"
#include "ui/van/load_list_model.h"
#include "ui/van/stock_transfer_model.h"
#include "ui/van/testing/van_fixture.h"
#include "ui/van/van_resources.h"
#include "ui/van/van_rules.h"
#include "devserver/dev_server.h"
#include "devserver/server_data.h"

namespace dz::ui {
namespace {
using namespace std::chrono_literals;
using testing::q;

TEST(StockTransferScreen, ALineSplitsIntoWhatTheSourceHoldsAndWhatIsCreated) {
  struct Case {
    std::int64_t stock, qty;
    van::LineSplit split;
  };
  const Case cases[] = {{3, 5, {3, 2}}, {3, 2, {2, 0}}, {0, 4, {0, 4}}, {-2, 4, {0, 4}},
                        {9, 9, {9, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(van::splitLine(c.stock, c.qty), c.split) << c.stock << "/" << c.qty;
  }
  // Lines: at least 1, by product id whatever the order of adding; units of lines and of all.
  const state::LoadDraft draft{{"p-b", 7}, {"p-a", 5}, {"p-c", 0}};
  const auto lines = van::listLines(draft);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, "p-a");
  EXPECT_EQ(van::lineUnits(lines), 12);
}

class StockTransferScreenModels : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture = testing::ScreenFixture::make("seeded");
    app().resetLoadDraft();
    app().loadSourceLocationId.set("loc-warehouse");
    screen.setContext(fixture->context());
    list.setContext(fixture->context());
  }
  state::AppState& app() { return fixture->app(); }
  void pumpUntil(const std::function<bool()>& done,
                 std::source_location where = std::source_location::current()) {
    fixture->harness().waitUntil(done, std::string_view(), where);
  }

  std::unique_ptr<testing::ScreenFixture> fixture;
  StockTransferModel screen;
  LoadListModel list;
};

TEST_F(StockTransferScreenModels, ChipsLinesCountConfirmAndHintFollowTheAppState) {
  const std::int64_t stock = app().loadSourceStock("prd-0001");
  ASSERT_GE(stock, 3);
  // Outside the list: the source stock, in the danger colour only at 0.
  EXPECT_FALSE(screen.chip("prd-0001").value("inList").toBool());
  EXPECT_EQ(screen.chip("prd-0001").value("stockText").toString(), QString::number(stock));
  EXPECT_FALSE(screen.chip("prd-0001").value("stockDanger").toBool());
  EXPECT_TRUE(screen.chip("no-such-product").value("stockDanger").toBool());

  app().setLoadDraftQty("prd-0001", stock + 2);
  app().setLoadDraftQty("no-such-product", 7);
  QVariantMap chip = screen.chip("prd-0001");
  EXPECT_TRUE(chip.value("inList").toBool());
  EXPECT_EQ(chip.value("fromSource").toString(), QString::number(stock));
  EXPECT_EQ(chip.value("created").toString(), "2");
  EXPECT_TRUE(chip.value("createdShown").toBool());
  app().setLoadDraftQty("prd-0001", 2);
  chip = screen.chip("prd-0001");
  EXPECT_TRUE(chip.value("movedShown").toBool());
  EXPECT_FALSE(chip.value("createdShown").toBool());
  app().setLoadDraftQty("prd-0001", 5);

  // Lines by product id; an unknown product keeps its id as title; the count pill sums them.
  ASSERT_EQ(list.lineRows().count(), 2);
  EXPECT_EQ(list.lineRows().value(0, "productId").toString(), "no-such-product");
  EXPECT_EQ(list.lineRows().value(0, "name").toString(), "no-such-product");
  EXPECT_FALSE(list.lineRows().value(0, "found").toBool());
  EXPECT_EQ(list.lineRows().value(0, "created").toString(), "7");
  EXPECT_EQ(list.countText(), q("12 قطعة"));
  EXPECT_EQ(screen.toggleCount(), 12);
  EXPECT_EQ(screen.quantities().value("prd-0001").toLongLong(), 5);

  // No destination: confirm disabled, hint shown; a destination enables it without a source.
  EXPECT_FALSE(list.confirmEnabled());
  EXPECT_TRUE(list.hintShown());
  app().loadSourceLocationId.set("");
  app().loadTargetLocationId.set("loc-van-1");
  EXPECT_TRUE(list.confirmEnabled());
  EXPECT_FALSE(list.hintShown());
  list.confirm();
  EXPECT_EQ(fixture->harness().toastTexts().back(), "اختر موقع المصدر");
  app().vanLoadCommitting.set(true);
  EXPECT_FALSE(list.confirmEnabled());
  EXPECT_EQ(list.confirmText(), q("جارٍ التحويل…"));
  app().vanLoadCommitting.set(false);

  // A line stepped to 0 leaves; the last one gone empties the pane.
  list.setQty("no-such-product", 0);
  list.setQty("prd-0001", 0);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.countShown());
}

TEST_F(StockTransferScreenModels, LayoutBreakpointDefaultSourceAndScans) {
  screen.setWidth(800);
  EXPECT_FALSE(screen.compact());
  screen.setWidth(799);
  EXPECT_TRUE(screen.compact());

  app().loadSourceLocationId.set("");
  screen.screenShown();
  EXPECT_EQ(app().loadSourceLocationId.get(), app().storeLocationId());
  app().loadSourceLocationId.set("loc-van-1");
  screen.screenShown();
  EXPECT_EQ(app().loadSourceLocationId.get(), "loc-van-1");

  for (int i = 0; i < 3; ++i) screen.addScanned("prd-0004");
  EXPECT_EQ(app().loadDraft->at("prd-0004"), 3);
}

TEST_F(StockTransferScreenModels, ATransferMovesTheSourcesLotsCreatesTheRestAndResets) {
  const std::string product = "prd-0001";
  const long warehouseBefore = testing::lotUnits(*fixture, product, "loc-warehouse");
  const long vanBefore = testing::lotUnits(*fixture, product, "loc-van-1");
  const std::int64_t moved = app().loadSourceStock(product);
  ASSERT_GT(moved, 0);
  app().setLoadDraftQty(product, moved + 3);
  app().loadTargetLocationId.set("loc-van-1");
  QSignalSpy confirmed(&list, &LoadListModel::confirmed);
  list.confirm();
  EXPECT_TRUE(list.committing());
  list.confirm();  // a second tap while writing does nothing
  pumpUntil([&] { return !app().vanLoadCommitting.get(); });
  EXPECT_EQ(confirmed.count(), 1);

  EXPECT_EQ(testing::lotUnits(*fixture, product, "loc-warehouse"), warehouseBefore - moved);
  EXPECT_EQ(testing::lotUnits(*fixture, product, "loc-van-1"), vanBefore + moved + 3);
  EXPECT_EQ(testing::cell(*fixture,
                          "SELECT coalesce(sum(qty), 0) || '/' || count(DISTINCT ref_id) FROM "
                          "commerce_inventory_movements WHERE product_id = 'prd-0001' AND "
                          "to_location_id = 'loc-van-1'"),
            std::to_string(moved + 3) + "/1");
  EXPECT_EQ(fixture->harness().toastTexts().back(),
            "تم التحويل: نقل " + std::to_string(moved) + " · جديد 3");
  EXPECT_TRUE(app().loadDraft->empty());
  EXPECT_EQ(app().loadTargetLocationId.get(), "");
  EXPECT_TRUE(list.empty());
}

// The item named `name` anywhere in the window, popups' content included.
QQuickItem* item(testing::ScreenWindow& window, const QString& name) {
  return window.find(name, false);
}

// True once the item named `name` exists and lies wholly inside the window: a sheet that is
// still rising has its rows below the window's edge, where no finger reaches.
bool onScreen(testing::ScreenWindow& window, const QString& name) {
  QQuickItem* found = item(window, name);
  if (found == nullptr || !found->isVisible()) return false;
  const QRectF rect = found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
  return QRectF(QPointF(0, 0), window.window().size()).contains(rect);
}

void tapItem(testing::ScreenWindow& window, const QString& name) {
  QQuickItem* found = item(window, name);
  ASSERT_NE(found, nullptr) << name.toStdString();

  window.click(found);
}

// The whole path in the shell window, as a rep walks it: the two orders placed before leave the
// order-confirmed modal over the shell, which a tap on its backdrop closes; then the orders are
// loaded from the picker, a product is added, a van chosen and the transfer confirmed.
TEST(StockTransferScreen, LoadTwoOrdersAddAProductAndConfirmInTheShellInMoveMode) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  const std::string first = testing::placeDeliveryOrder(*fixture, "cus-0005", {{"prd-0011", 2}});
  const std::string second =
      testing::placeDeliveryOrder(*fixture, "cus-0006", {{"prd-0011", 1}, {"prd-0012", 3}});
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  fixture->harness().waitUntil([&] { return app.queueCount.get() == 0; });
  app.consoleMode.set(state::AppState::ConsoleMode::move);

  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.waitFor([&] { return item(window, "stockTransferScreen") != nullptr; }));
  EXPECT_EQ(app.loadSourceLocationId.get(), app.storeLocationId());
  app.loadSourceLocationId.set("loc-warehouse");
  window.pump();

  // The last order's confirmation covers the shell and takes the first tap: it closes, and the
  // toolbar underneath has not been pressed.
  QQuickItem* confirmedModal = item(window, "orderConfirmedModal");
  ASSERT_NE(confirmedModal, nullptr);
  ASSERT_TRUE(window.waitFor([&] { return confirmedModal->isVisible(); }));
  tapItem(window, "toolbar_fromOrders");
  EXPECT_FALSE(app.lastConfirmedReceipt.get().has_value());
  EXPECT_EQ(item(window, "orderLoadPicker"), nullptr);
  ASSERT_TRUE(window.waitFor([&] { return !confirmedModal->isVisible(); }));

  // The two orders, ticked in the picker and added.
  tapItem(window, "toolbar_fromOrders");
  window.pump();
  ASSERT_NE(item(window, "orderLoadPicker"), nullptr) << window.warnings().join('\n').toStdString();
  const QString firstRow = q("pickerRow_") + QString::fromStdString(first);
  const QString secondRow = q("pickerRow_") + QString::fromStdString(second);
  ASSERT_TRUE(window.waitFor([&] { return onScreen(window, firstRow) && onScreen(window, secondRow); }));
  tapItem(window, firstRow);
  tapItem(window, secondRow);
  tapItem(window, "pickerHeaderAction");
  // The sheet goes down and its dimming with it.
  ASSERT_TRUE(window.waitFor([&] { return item(window, "orderLoadPicker") == nullptr; }));
  EXPECT_EQ(app.loadDraft.get(), (state::LoadDraft{{"prd-0011", 3}, {"prd-0012", 3}}));
  EXPECT_EQ(app.loadSelectedOrderIds->size(), 2u);

  // One product by a tap on its card.
  auto* grid = item(window, "catalogGrid")->findChild<CatalogGridModel*>();
  ASSERT_NE(grid, nullptr);
  ASSERT_FALSE(grid->visibleProducts().empty());
  std::string tapped;
  for (const auto& product : grid->visibleProducts()) {
    const std::string id = product->productId;
    if (id != "prd-0011" && id != "prd-0012") {
      tapped = id;
      break;
    }
  }
  ASSERT_TRUE(window.waitFor([&] { return item(window, QString::fromStdString("cardAdd_" + tapped)); }));
  tapItem(window, QString::fromStdString("cardAdd_" + tapped));
  EXPECT_EQ(app.loadDraft->count(tapped), 1u);
  ASSERT_NE(item(window, QString::fromStdString("loadLine_" + tapped)), nullptr);

  // The destination from the header's chip; then the accent of the confirm button.
  tapItem(window, "targetChip");
  ASSERT_TRUE(window.waitFor([&] { return item(window, "targetChipMenu_loc-van-1"); }));
  // The menu's rows lie on its card, not bare over the screen.
  EXPECT_TRUE(window.geometryOf(QStringLiteral("popupMenuCard"))
                  .contains(window.geometryOf(QStringLiteral("targetChipMenu_loc-van-1"))));
  tapItem(window, "targetChipMenu_loc-van-1");
  EXPECT_EQ(app.loadTargetLocationId.get(), "loc-van-1");
  QQuickItem* confirm = item(window, "confirmTransfer");
  ASSERT_NE(confirm, nullptr);
  ASSERT_TRUE(confirm->isEnabled());
  // The frame first: drawing it settles the footer (the hint just left it), and the button's
  // place is read from the same layout the frame shows.
  const QImage frame = window.grab();
  const QPointF corner = confirm->mapToScene(QPointF(8, confirm->height() / 2));
  const QColor sampled = frame.pixelColor(corner.toPoint());
  const QColor move = Theme::instance().accentTint(0.56, 0.115, true);
  EXPECT_LE(std::abs(sampled.red() - move.red()) + std::abs(sampled.green() - move.green()) +
                std::abs(sampled.blue() - move.blue()),
            6)
      << sampled.name().toStdString() << " vs " << move.name().toStdString();

  const long vanBefore = testing::lotUnits(*fixture, "prd-0011", "loc-van-1");
  const std::int64_t fromWarehouse = app.loadSourceStock("prd-0011");
  window.click(confirm);
  ASSERT_TRUE(window.waitFor([&] { return app.loadDraft->empty() && !app.vanLoadCommitting.get(); }));

  // The van's stock and both orders loaded on it.
  EXPECT_EQ(testing::lotUnits(*fixture, "prd-0011", "loc-van-1"),
            vanBefore + std::min<std::int64_t>(fromWarehouse, 3) + std::max<std::int64_t>(0, 3 - fromWarehouse));
  for (const std::string& id : {first, second}) {
    EXPECT_EQ(testing::cell(*fixture, "SELECT loaded_location_id FROM commerce_orders WHERE id = '" + id + "'"),
              "loc-van-1") << id;
  }
  ASSERT_TRUE(window.waitFor([&] { return app.ordersLoaded("loc-van-1").size() >= 2; }));
  EXPECT_TRUE(item(window, "loadListEmpty")->isVisible());

  // The movements reach the development server.
  const std::string ref = testing::cell(
      *fixture, "SELECT ref_id FROM commerce_inventory_movements WHERE to_location_id = 'loc-van-1' "
                "AND product_id = '" + tapped + "'");
  const auto localIds = fixture->harness().texts(
      "SELECT id FROM commerce_inventory_movements WHERE ref_id = '" + ref + "'");
  ASSERT_GE(localIds.size(), 3u);
  ASSERT_TRUE(window.waitFor(
      [&] {
        for (const auto& id : localIds) {
          if (!fixture->server()->data().hasRow("commerce_inventory_movements", id)) return false;
        }
        return true;
      }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// While stock is moved, the scan button opens the transfer screen's own scanner over the whole
// shell: a code read from a camera frame is one more unit on the transfer list, the card says
// so, the scanner names no customer and the open customer's order is left alone.
TEST(StockTransferScreen, MoveModeScanPutsTheProductOnTheTransferListNotInTheCart) {
  using platform::qtcam::testing::ImageCameraBackend;
  auto fixture = testing::ScreenFixture::make("seeded");
  auto camera = std::make_shared<ImageCameraBackend>();
  fixture->context()->setCamera(camera);
  auto& app = fixture->app();
  ASSERT_TRUE(app.activeShop().has_value());
  const std::string shopName = app.activeShop()->name;
  constexpr const char* kCode = "6290000000001";
  const auto product = model::catalogProductByBarcode(kCode);
  ASSERT_TRUE(product.has_value());
  const std::string id = product->productId;
  app.setLoadDraftQty(id, 2);
  const auto cartsBefore = app.carts.get();
  app.consoleMode.set(state::AppState::ConsoleMode::move);

  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.waitFor([&] { return item(window, "stockTransferScreen") != nullptr; }));
  MainShellModel* shell = testing::shellModel(window);
  ASSERT_NE(shell, nullptr);
  tapItem(window, "catalogScan");

  // The scanner has risen over the whole window, header included, and its camera runs.
  QQuickItem* scanner = nullptr;
  ASSERT_TRUE(window.waitFor([&] {
    scanner = item(window, "scannerView");
    if (scanner == nullptr || !scanner->isVisible()) return false;
    const QRectF rect = scanner->mapRectToScene(QRectF(0, 0, scanner->width(), scanner->height()));
    return rect == QRectF(QPointF(0, 0), window.window().size());
  }));
  ASSERT_TRUE(window.waitFor([&] { return camera->runningSources() == 1; }));
  EXPECT_FALSE(shell->scanOpen());
  EXPECT_EQ(window.textOf("scannerTitle"), q("مسح باركود · طلب جديد"));
  EXPECT_FALSE(window.textOf("scannerTitle").contains(QString::fromStdString(shopName)));

  // The seed's code, printed as Code 128 and held in view for a few frames, counts once.
  const platform::Frame grey =
      platform::testing::barcodeFrame(platform::BarcodeSymbology::code128, kCode, 1280, 720);
  const QImage frame = QImage(grey.bytes.data(), grey.width, grey.height, grey.rowStride,
                              QImage::Format_Grayscale8)
                           .copy();
  auto* reader = scanner->findChild<BarcodeCameraReader*>();
  ASSERT_NE(reader, nullptr);
  for (int i = 0; i < 3; ++i) {
    camera->feed(frame);
    reader->scanner()->waitForDecoding();
    window.pump();
  }
  ASSERT_TRUE(window.waitFor([&] { return app.loadDraft->count(id) && app.loadDraft->at(id) == 3; }));
  ASSERT_TRUE(window.waitFor([&] { return item(window, "confirmationCard")->isVisible(); }));
  EXPECT_EQ(window.textOf("addedText"), q("أُضيف إلى قائمة التحويل"));
  EXPECT_EQ(app.carts.get(), cartsBefore);
  EXPECT_EQ(app.loadDraft->at(id), 3);

  // Closed, the scanner goes with its camera and the list shows the line.
  tapItem(window, "scannerClose");
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* view = item(window, "scannerView");
    return view == nullptr || !view->isVisible();
  }));
  // The camera stops when the cover lets its content go, a turn of the event loop after it hid.
  EXPECT_TRUE(window.waitFor([&] { return camera->runningSources() == 0; }));
  EXPECT_NE(item(window, QString::fromStdString("loadLine_" + id)), nullptr);
  EXPECT_EQ(app.carts.get(), cartsBefore);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui

namespace dz::ui {
namespace {

// `text` drawn by QPainter in `font` as a paragraph of the given direction, black on white.
QImage drawnInDirection(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                        QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  QTextOption option;
  option.setTextDirection(direction);
  painter.drawText(QRectF(QPointF(0, 0), QSizeF(size)), text, option);
  return image;
}

// The ink of a drawing of text, from its left edge: per column, how far it differs from the
// ground (the top-left pixel's shade).
std::vector<int> inkColumns(const QImage& image) {
  std::vector<int> columns;
  const int ground = qGray(image.pixel(0, 0));
  for (int x = 0; x < image.width(); ++x) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) ink += std::abs(qGray(image.pixel(x, y)) - ground);
    columns.push_back(ink);
  }
  while (!columns.empty() && columns.front() < 200) columns.erase(columns.begin());
  while (!columns.empty() && columns.back() < 200) columns.pop_back();
  return columns;
}

// How far apart two ink profiles are, each scaled to its darkest column.
double profileDistance(const std::vector<int>& a, const std::vector<int>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n == 0) return 1e9;
  const double peakA = *std::max_element(a.begin(), a.end());
  const double peakB = *std::max_element(b.begin(), b.end());
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += std::abs(a[i] / peakA - b[i] / peakB);
  return sum / static_cast<double>(n) + std::abs(static_cast<double>(a.size()) - b.size()) / n;
}

// The card's "في المصدر:" reads in the layout's direction, its colon beside the number that
// follows: drawn as a paragraph of that direction, not of the Arabic word's own.
TEST(StockTransferSourceLabel, TheLabelReadsInTheLayoutsDirectionItsColonBesideTheNumber) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    auto fixture = testing::ScreenFixture::make("seeded");
    if (direction == Qt::LeftToRight) {
      model::TenantSettings tenant = fixture->app().tenant.get();
      tenant.rtl = false;
      fixture->app().tenant.set(tenant);
    }
    fixture->app().consoleMode.set(state::AppState::ConsoleMode::move);
    fixture->app().loadSourceLocationId.set("loc-warehouse");
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Van/StockTransferScreen.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
    options.size = {1180, 820};
    options.direction = direction;
    options.prepareEngine = [](QQmlEngine& engine) { prepareVanEngine(engine); };
    options.pump = [&fixture] { fixture->pump(); };
    testing::ScreenWindow window(std::move(options));
    ASSERT_TRUE(window.loaded());
    // The label of the first card's stock line in view.
    QQuickItem* label = nullptr;
    ASSERT_TRUE(window.waitFor([&] {
      const QRectF shown(QPointF(0, 0), QSizeF(window.window().size()));
      std::vector<QQuickItem*> pending{window.window().contentItem()};
      while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        for (QQuickItem* child : item->childItems()) pending.push_back(child);
        if (!item->objectName().startsWith(QStringLiteral("sourceStock_")) || !item->isVisible()) {
          continue;
        }
        QQuickItem* first = item->childItems().value(0);
        if (first != nullptr && first->width() > 0 &&
            shown.contains(first->mapRectToScene(QRectF(0, 0, first->width(), first->height())))) {
          label = first;
          return true;
        }
      }
      return false;
    }));
    const QRect box =
        label->mapRectToScene(QRectF(0, 0, label->width(), label->height())).toAlignedRect();
    const QImage drawn = window.grab().copy(box);
    const QString text = q("في المصدر:");
    const QFont font = label->property("font").value<QFont>();
    const auto shown = inkColumns(drawn);
    const Qt::LayoutDirection other =
        direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    const double asLayout =
        profileDistance(shown, inkColumns(drawnInDirection(text, font, direction, box.size())));
    const double asOther =
        profileDistance(shown, inkColumns(drawnInDirection(text, font, other, box.size())));
    EXPECT_LT(asLayout, asOther);
  }
}

}  // namespace
}  // namespace dz::ui
