#include "ui/testing/screen_fixture.h"

#include <chrono>
#include <cstdio>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "devserver/dev_server.h"
#include "devserver/dev_server_web_login.h"
#include "devserver/server_data.h"
#include "engine/http/http_session.h"
#include "model/domain_types.h"
#include "platform/qt/qt_image_codec.h"
#include "printing/printer_manager.h"
#include "printing/testing/simulated_printer_radio.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "testing/wait_limit.h"

namespace dz::ui::testing {

using namespace std::chrono_literals;

namespace {
const ScreenFixture::Tenant kForeignTenant{kForeignCurrency, kForeignDecimals,
                                           kForeignRoundingIncrement, kForeignTimezone,
                                           kForeignDebt};
const ScreenFixture::Tenant kArabicTenant{kArabicCurrency, kArabicDecimals,
                                          kArabicRoundingIncrement, kArabicTimezone, kArabicDebt};
const ScreenFixture::Tenant kLongTenant{kLongCurrency,  kLongDecimals,   kLongRoundingIncrement,
                                        kLongTimezone,  kLongDebt,       kLongPriceScale,
                                        kLongPriceFraction};
const ScreenFixture::Tenant kNineTenant{kNineCurrency,  kNineDecimals,   kNineRoundingIncrement,
                                        kNineTimezone,  kNineDebt,       kNinePriceScale,
                                        kNinePriceFraction, kNinePaid};
}  // namespace

std::vector<std::string> ScreenFixture::names() {
  return {"empty", "seeded", "loading", "load-failed", "printer", "photo", "seeded-usd", "seeded-omr",
          "seeded-long", "seeded-nine"};
}

std::unique_ptr<ScreenFixture> ScreenFixture::make(const std::string& name,
                                                   const SetUpSteps& steps) {
  if (name == "empty") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(false));
    fixture->setUpEmpty();
    return fixture;
  }
  if (name == "seeded") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(true));
    fixture->setUpSeeded(nullptr, steps);
    return fixture;
  }
  if (name == "seeded-usd") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(true));
    fixture->setUpSeeded(&kForeignTenant, steps);
    return fixture;
  }
  if (name == "seeded-omr") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(true));
    fixture->setUpSeeded(&kArabicTenant, steps);
    return fixture;
  }
  if (name == "seeded-long") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(true));
    fixture->setUpSeeded(&kLongTenant, steps);
    return fixture;
  }
  if (name == "seeded-nine") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(true));
    fixture->setUpSeeded(&kNineTenant, steps);
    return fixture;
  }
  if (name == "loading") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(false));
    fixture->setUpLoading();
    return fixture;
  }
  if (name == "load-failed") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(false));
    fixture->setUpLoadFailed();
    return fixture;
  }
  if (name == "photo") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(true, false, true));
    fixture->setUpSeeded(nullptr, steps);
    fixture->setUpPhoto();
    return fixture;
  }
  if (name == "printer") {
    std::unique_ptr<ScreenFixture> fixture(new ScreenFixture(false, true));
    fixture->setUpEmpty();
    return fixture;
  }
  return nullptr;
}

ScreenFixture::ScreenFixture(bool withServer, bool withPrinter, bool decodesPictures) {
  if (withServer) server_ = std::make_unique<devserver::DevServer>();
  state::testing::AppHarness::Options options;
  if (decodesPictures) options.imageCodec = std::make_shared<platform::QtImageCodec>();
  if (server_) {
    options.platformBaseURL = server_->baseUrl();
    // The development server's login page, driven on the harness's executor as a person would.
    options.webLogin = [this](const platform::WebLoginAnchor&) {
      return std::make_unique<devserver::DevServerWebLogin>(
          harness_->main().executor(), engine::http::HttpSession::shared(), kFixtureRepId);
    };
  }
  harness_ = std::make_unique<state::testing::AppHarness>(std::move(options));
  // A fixture waits for its orders to upload and come back numbered: with the app's pauses
  // between upload cycles (1 s) every drawing would wait a second or two for nothing.
  harness_->store().setSyncPauses(engine::ConnectOptions::Seconds(0.02),
                                  engine::ConnectOptions::Seconds(0.05));
  if (withPrinter) {
    printer_ = std::make_shared<printing::PrinterManager>(
        harness_->main().executor(),
        [this](boost::asio::any_io_executor executor) {
          auto radio = std::make_shared<printing::testing::SimulatedPrinterRadio>(executor, nullptr);
          printerRadio_ = radio.get();
          return radio;
        },
        harness_->preferences());
  }
  context_ = std::make_unique<AppContext>(harness_->statePtr(), printer_);
}

ScreenFixture::~ScreenFixture() {
  context_.reset();
  printer_.reset();
  printerRadio_ = nullptr;
  if (harness_ && harness_->hasState() && server_) {
    harness_->run(harness_->store().db()->disconnect());
  }
  harness_.reset();
  server_.reset();
}

bool ScreenFixture::pumpUntil(const std::function<bool()>& done, std::string_view what,
                              std::source_location where) {
  return dz::testing::pollUntil(
      done,
      [this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pump();
      },
      what, dz::testing::waitLimit(), where);
}

void ScreenFixture::unlockDirectly() {
  auto& state = harness_->state();
  state::testing::enrolDirectly(harness_->keychain(), kFixtureRepId, "refresh-fixture",
                                kFixturePin);
  state.auth->reloadRoster();
  state.unlockRep(kFixtureRepId, kFixturePin);
}

void ScreenFixture::setUpEmpty() {
  harness_->run(harness_->state().start());
}

void ScreenFixture::setUpLoading() { unlockDirectly(); }

void ScreenFixture::setUpLoadFailed() {
  unlockDirectly();
  harness_->closeDatabase();
  harness_->run(harness_->state().start());
}

void ScreenFixture::useForeignTenant() { useTenant(kForeignTenant); }

void ScreenFixture::useArabicTenant() { useTenant(kArabicTenant); }

void ScreenFixture::useLongTenant() { useTenant(kLongTenant); }

void ScreenFixture::useNineTenant() { useTenant(kNineTenant); }

void ScreenFixture::useTenant(const Tenant& tenant) {
  if (!server_) return;
  auto& data = server_->data();
  auto row = data.row("commerce_settings", "settings");
  EXPECT_TRUE(row.has_value()) << "the seed has no store-settings row";
  if (!row) return;
  (*row)["default_currency"] = tenant.currency;
  (*row)["currency_decimals"] = tenant.decimals;
  (*row)["rounding_increment"] = tenant.roundingIncrement;
  (*row)["timezone"] = tenant.timezone;
  data.putRow("commerce_settings", *row);
  if (tenant.priceScale != 1 || tenant.priceFraction != 0) {
    const auto raise = [&](nlohmann::json& price, const char* column) {
      if (price[column].is_number()) {
        price[column] = price[column].get<double>() * tenant.priceScale + tenant.priceFraction;
      }
    };
    // One transaction for the whole price list (the data's lock is recursive).
    data.inTransaction([&] {
      for (int n = 1;; ++n) {
        char id[24];  // "price-" and any int: no truncation warning
        std::snprintf(id, sizeof id, "price-%04d", n);
        auto price = data.row("commerce_product_prices", id);
        if (!price) break;
        raise(*price, "price");
        raise(*price, "min_price");
        data.putRow("commerce_product_prices", *price);
      }
    });
  }
  server_->notifyChanged();
}

void ScreenFixture::setUpSeeded(const Tenant* tenant, const SetUpSteps& steps) {
  auto& state = harness_->state();
  // The settings row comes down with the first sync, before anything is placed.
  if (tenant) useTenant(*tenant);
  harness_->run(state.start());
  harness_->run(state.enrollWorkspace("acme", kFixturePin, {}));
  state.unlockRep(kFixtureRepId, kFixturePin);
  harness_->waitUntil(
      [&] {
        return state.online.get() && state.syncedProducts->size() >= 300 &&
               state.syncedCustomers->size() >= 60 && !state.inventoryLots->empty() &&
               !state.syncedLocations->empty() &&
               (!tenant || state.tenant->currency == tenant->currency);
      },
      "the seed's first sync");

  // Orders of several statuses for two shops, each placed from a cart as a rep would.
  const auto place = [&](const std::string& shop, std::vector<std::pair<std::string, int>> lines,
                         model::OrderStatus status) -> std::optional<std::string> {
    state.selectCustomer(shop);
    for (const auto& [product, qty] : lines) state.setQty(product, qty);
    auto id = state.placeOrderFromCart(status);
    harness_->waitUntil(
        [&] {
          for (const auto& order : state.activeShopOrders()) {
            if (id && order.id == *id) return true;
          }
          return false;
        },
        "a placed order among the shop's orders");
    return id;
  };
  const auto confirmed = place("cus-0003", {{"prd-0001", 2}, {"prd-0002", 3}}, model::OrderStatus::confirmed);
  place("cus-0003", {{"prd-0005", 1}}, model::OrderStatus::pending);
  if (tenant) {
    // The customer left active below owes an amount that only three decimals show exactly.
    state.setPriceOverride(tenant->debt, "prd-0001", std::string("cus-0002"));
    place("cus-0002", {{"prd-0001", 1}}, model::OrderStatus::confirmed);
  }
  const auto delivered = place("cus-0004", {{"prd-0003", 4}}, model::OrderStatus::confirmed);
  if (steps.beforeLastPlacement) steps.beforeLastPlacement(*this);
  const auto cancelled = place("cus-0004", {{"prd-0004", 1}}, model::OrderStatus::confirmed);
  if (steps.afterLastPlacement) steps.afterLastPlacement(*this);
  // Once uploaded, a cancelled order stays as a cancelled record; cancelled while its create
  // still waits in the queue, it is deleted. So the orders are delivered and cancelled once the
  // store's own queue has emptied (every placement's create uploaded), as read from the store
  // itself: the state's `queueCount` is refreshed apart from the orders' watch and may still
  // read the 0 from before the last placement.
  harness_->waitUntil([&] { return harness_->run(harness_->store().pendingUploadCount()) == 0; },
                      "the store's upload queue empty, every placed order uploaded");
  if (delivered) state.deliverOrderInStore(*delivered, "cus-0004");
  if (cancelled) {
    // The shop's orders come back through their watch after the upload: the order is cancelled
    // once it is among them again (on a loaded machine the watch may not have delivered it yet).
    bool cancelledOnce = false;
    harness_->waitUntil(
        [&] {
          for (const auto& order : state.activeShopOrders()) {
            if (order.id == *cancelled && !cancelledOnce) {
              state.cancelOrder(order);
              cancelledOnce = true;
            }
          }
          return cancelledOnce;
        },
        "the order to cancel among the shop's orders");
  }
  harness_->run(state.recordPayment("pay-fixture-1", "cus-0003", 20, "نقدي", "", confirmed,
                                    std::nullopt));
  harness_->run(state.recordPayment("pay-fixture-2", "cus-0004", 15, "نقدي", "", std::nullopt,
                                    std::nullopt));
  const std::size_t paymentsMade = tenant && tenant->paid > 0 ? 3 : 2;
  if (paymentsMade == 3) {
    // On account, so that no order asks about forgiving its remainder.
    harness_->run(state.recordPayment("pay-fixture-3", "cus-0002", tenant->paid, "نقدي", "",
                                      std::nullopt, std::nullopt));
  }

  // The delivery, the cancellation and both payments have come back through the watches.
  harness_->waitUntil([&] {
    std::size_t payments = 0;
    for (const auto& [shop, list] : state.sessionPayments.get()) payments += list.size();
    int delivered = 0;
    int cancelledSeen = 0;
    for (const auto& [shop, orders] : state.sessionOrders.get()) {
      for (const auto& order : orders) {
        delivered += order.status == model::OrderStatus::delivered ? 1 : 0;
        cancelledSeen += order.status == model::OrderStatus::cancelled ? 1 : 0;
      }
    }
    return payments == paymentsMade && delivered == 1 && cancelledSeen == 1;
  }, "the delivery, the cancellation and the payments back through the watches");
  // Every order has its number back from the platform: a drawing made early would name an
  // order "this order" and a later one "ORD-00001".
  harness_->waitUntil([&] {
    for (const auto& [shop, orders] : state.sessionOrders.get()) {
      for (const auto& order : orders) {
        if (order.number.empty()) return false;
      }
    }
    return true;
  }, "every order numbered by the platform");

  // Two shops with carts; the second stays the active tab.
  state.selectCustomer("cus-0001");
  state.setQty("prd-0001", 3);
  state.setQty("prd-0007", 1);
  state.selectCustomer("cus-0002");
  state.setQty("prd-0002", 2);
  state.setQty("prd-0010", 6);
  harness_->waitUntil([&] { return state.cart("cus-0002") == 8; }, "the second shop's cart");
  // The placements leave their confirmation behind; the fixture shows the shell without it.
  state.lastConfirmedReceipt.set(std::nullopt);
}

void ScreenFixture::setUpPhoto() {
  auto& state = harness_->state();
  // A photo as the editor sends it: a JPEG of one colour, queued and uploaded by the app state.
  std::vector<std::uint32_t> pixels(160 * 120, 0xFF000000u | kPhotoColour);
  const auto photo = platform::QtImageCodec::fromArgb(160, 120, pixels.data());
  const auto jpeg = platform::QtImageCodec().encodeJpeg(*photo, 160, 120, 0.9);
  EXPECT_TRUE(jpeg.has_value());
  if (!jpeg) return;
  state.queueProductImage(*jpeg, kPhotoProductId);
  // The server keeps it and syncs the product's new image path back.
  harness_->waitUntil(
      [&] {
        for (const auto& product : state.syncedProducts.get()) {
          if (product.id == kPhotoProductId) return !product.imagePath.empty();
        }
        return false;
      },
      "the uploaded photo's image path synced back");
}

}  // namespace dz::ui::testing
