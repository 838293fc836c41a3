// The named screens of the customers family.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QVariant>

#include <map>
#include <vector>

#include "model/registries.h"
#include "platform/qt/qt_image_codec.h"
#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

QUrl customersQml(const char* file) {
  return QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/%1").arg(QLatin1String(file)));
}

void prepareCustomers(QQmlEngine& engine) { ui::prepareCustomersEngine(engine); }

// Lets a modal that was opened after its creation finish its fade-in (a few hundred
// milliseconds of the event loop), so the frame shows it in full.
void finishPresentation() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 400) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// The shop the payment and hub screens show: it has a confirmed order and owes money.
constexpr const char* kShopInDebt = "cus-0003";

// The most common area among the shops: a search that keeps a good part of the list.
QString commonArea() {
  std::map<std::string, int> counts;
  for (const auto& shop : model::catalogShops()) ++counts[shop.area];
  std::string best;
  int most = 0;
  for (const auto& [area, count] : counts) {
    if (!area.empty() && count > most) {
      best = area;
      most = count;
    }
  }
  return QString::fromStdString(best);
}

// Opens the payment modal of the shop in debt; the modal's model once it exists.
ui::PaymentModalModel* openPayment(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto& app = fixture.app();
  app.selectCustomer(kShopInDebt);
  const auto shop = app.activeShop();
  screen->setProperty("shopName", QString::fromStdString(shop ? shop->name : std::string()));
  screen->setProperty("balance", app.balance(kShopInDebt));
  screen->setProperty("isPresented", true);
  return screen->findChild<ui::PaymentModalModel*>();
}

// A light blue cheque-sized picture with darker stripes, drawn in memory.
std::shared_ptr<const platform::Image> samplePhoto() {
  constexpr int kWidth = 640;
  constexpr int kHeight = 280;
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool line = (y % 40) < 3 && x > 40 && x < kWidth - 40;
      pixels[static_cast<std::size_t>(y * kWidth + x)] = line ? 0xFF7F95B8u : 0xFFDCE8F6u;
    }
  }
  return platform::QtImageCodec::fromArgb(kWidth, kHeight, pixels.data());
}

}  // namespace

void appendCustomersScreens(QList<ScreenEntry>& entries) {
  entries.append({QStringLiteral("ClientPicker"), customersQml("ClientPicker.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture&, QObject* screen) {
                    screen->setProperty("showsCreateNew", true);
                    screen->setProperty("showsManage", true);
                    screen->setProperty("isPresented", true);
                    if (auto* picker = screen->findChild<ui::ClientPickerModel*>()) {
                      picker->setQuery(commonArea());
                    }
                    finishPresentation();
                  }});
  entries.append({QStringLiteral("PaymentModal"), customersQml("PaymentModal.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    if (auto* payment = openPayment(fixture, screen)) payment->pickChip(0);
                    finishPresentation();
                  }});
  entries.append({QStringLiteral("PaymentModalCheque"), customersQml("PaymentModal.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                    if (auto* payment = openPayment(fixture, screen)) {
                      payment->editAmount(QStringLiteral("500"));
                      payment->selectMethod(QStringLiteral("شيك"));
                      payment->setChequeImage(samplePhoto());
                      payment->setNote(QStringLiteral("شيك رقم 10234"));
                    }
                    finishPresentation();
                  }});
  entries.append({QStringLiteral("CustomerHub"), customersQml("CustomerHub.qml"), prepareCustomers,
                  QStringLiteral("seeded"),
                  [](ui::testing::ScreenFixture& fixture, QObject*) {
                    fixture.app().selectCustomer(kShopInDebt);
                  }});
}

}  // namespace dz::screens
