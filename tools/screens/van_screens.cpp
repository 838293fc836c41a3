// The named screens of the van family: the stock transfer screen with a list of 8 lines (4
// moved from the source, 4 created), the direction bar, the load-from-orders picker with 10
// orders, the move-all sheet and the van manifest with loaded orders, over the seeded state in
// move mode.
#include <QObject>
#include <QVariant>


#include <string>
#include <vector>

#include "model/registries.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/kit/theme.h"
#include "ui/testing/screen_fixture.h"
#include "ui/van/order_picker_model.h"
#include "ui/van/testing/van_fixture.h"
#include "ui/van/van_resources.h"

namespace dz::screens {

namespace {

QUrl vanQml(const char* file) {
  return QUrl(QStringLiteral("qrc:/qt/qml/Dz/Van/") + QString::fromLatin1(file));
}

// Move mode, as the shell shows it: the accent follows the console mode.
void moveMode(ui::testing::ScreenFixture& fixture) {
  fixture.app().consoleMode.set(state::AppState::ConsoleMode::move);
  ui::Theme::instance().setAccentMoveMode(true);
}

// From the van to the warehouse: 4 products the van holds (moved) and 4 it does not (created).
void eightLines(ui::testing::ScreenFixture& fixture) {
  auto& app = fixture.app();
  app.resetLoadDraft();
  app.loadSourceLocationId.set("loc-van-1");
  app.loadTargetLocationId.set("loc-warehouse");
  int moved = 0;
  int created = 0;
  for (const auto& product : model::catalogProducts()) {
    const std::int64_t stock = app.loadSourceStock(product.productId);
    if (stock >= 2 && moved < 4) {
      app.setLoadDraftQty(product.productId, 2);
      ++moved;
    } else if (stock <= 0 && created < 4) {
      app.setLoadDraftQty(product.productId, 3);
      ++created;
    }
    if (moved == 4 && created == 4) break;
  }
}

}  // namespace

void appendVanScreens(QList<ScreenEntry>& entries) {
  const auto prepare = [](QQmlEngine& engine) { ui::prepareVanEngine(engine); };
  const QString seeded = QStringLiteral("seeded");
  entries.append({QStringLiteral("StockTransferScreen"), vanQml("StockTransferScreen.qml"), prepare,
                  seeded, [](ui::testing::ScreenFixture& fixture, QObject*) {
                    moveMode(fixture);
                    eightLines(fixture);
                  }});
  entries.append({QStringLiteral("MoveDirectionBar"), vanQml("MoveDirectionBar.qml"), prepare,
                  seeded, [](ui::testing::ScreenFixture& fixture, QObject*) {
                    moveMode(fixture);
                    fixture.app().loadSourceLocationId.set("loc-warehouse");
                    fixture.app().loadTargetLocationId.set("loc-van-1");
                  }});
  entries.append({QStringLiteral("LoadFromOrders"), vanQml("OrderLoadPickerView.qml"), prepare,
                  seeded, [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    moveMode(fixture);
                    const auto ids = placeDeliveryOrders(fixture, 10);
                    auto* picker = screen->property("model").value<ui::OrderPickerModel*>();
                    if (picker == nullptr) return;
                    for (std::size_t i = 0; i < ids.size(); i += 3) {
                      picker->toggle(QString::fromStdString(ids[i]));
                    }
                  }});
  entries.append({QStringLiteral("MoveAllSheet"), vanQml("MoveAllView.qml"), prepare, seeded,
                  [](ui::testing::ScreenFixture& fixture, QObject*) { moveMode(fixture); }});
  // The sheet's two location menus, each open under its row's button.
  for (const char* row : {"Source", "Target"}) {
    entries.append({QStringLiteral("MoveAllSheet%1Menu").arg(QLatin1String(row)),
                    vanQml("MoveAllView.qml"), prepare, seeded,
                    [row](ui::testing::ScreenFixture& fixture, QObject* screen) {
                      moveMode(fixture);
                      tapNamed(fixture, screen,
                               QStringLiteral("moveAll%1Button").arg(QLatin1String(row)));
                    }});
  }
  entries.append({QStringLiteral("VanManifest"), vanQml("VanManifestView.qml"), prepare, seeded,
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    moveMode(fixture);
                    loadOntoTheVan(fixture, placeDeliveryOrders(fixture, 4));
                    if (auto* manifest = screen->property("model").value<QObject*>()) {
                      manifest->setProperty("vanId", QStringLiteral("loc-van-1"));
                    }
                  }});
}

}  // namespace dz::screens
