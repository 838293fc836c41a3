#pragma once
// ScreenFixture: a real app state on a temporary database, brought into a named situation, for
// rendering screens (dz-screens) and for screen tests. Each fixture is the whole stack: the
// AppHarness (a real SQLite file, the real store, virtual time for the state's own waits) and,
// where the fixture syncs, an in-process development server with its seed.
//
//   "empty"        the store loaded, no rep enrolled (the login route)
//   "seeded"       the development server's seed synced, one rep enrolled and unlocked, two
//                  shops with carts, orders of several statuses and payments (the shell route)
//   "loading"      a rep unlocked, the store not loaded yet (the loading route)
//   "load-failed"  a rep unlocked, the database unreadable, the load failed (the error route)
//   "printer"      the store loaded as in "empty", and a printer manager over the simulated
//                  printer's radio (found by every scan; its jobs are decoded): the printer page
//   "photo"        "seeded" with the app's own picture codec, and a photo of kPhotoProductId
//                  (kPhotoColour) uploaded as the product editor does, held by the development
//                  server and synced back as the product's image path. Every other fixture
//                  decodes no picture.
//   "seeded-usd"   "seeded" under a tenant unlike the default in everything the screens read:
//                  the platform's store settings (useForeignTenant) name the currency "$" with
//                  three decimals, a rounding increment of 0.005 and the time zone
//                  "Pacific/Kiritimati" (UTC+14: its business day runs ahead of UTC's). The
//                  active customer also owes kForeignDebt, an amount that needs the third
//                  decimal.
//   "seeded-omr"   "seeded" under a tenant whose currency is written in Arabic letters, with a
//                  full stop of its own at its end (kArabicCurrency, "ر.ع."), three decimals and
//                  a rounding increment of 0.005; the active customer owes kArabicDebt. A
//                  currency in Arabic letters carries a direction of its own, "$" does not.
//   "seeded-long"  "seeded" under a tenant whose amounts run long: a currency of two words
//                  (kLongCurrency, "درهم إماراتي"), three decimals, every product's price and
//                  minimum price raised to seven whole digits (times kLongPriceScale, plus
//                  kLongPriceFraction), and an active customer owing kLongDebt
//                  (1,234,567.891).
//   "seeded-nine"  "seeded" under a tenant whose amounts reach nine whole digits: a currency of
//                  three words (kNineCurrency, "فرنك وسط أفريقي"), three decimals, every
//                  product's price and minimum price raised to nine whole digits (times
//                  kNinePriceScale, plus kNinePriceFraction; the seed's few prices of three
//                  digits reach ten), and an active customer who bought for kNineDebt
//                  (123,456,789.891), paid kNinePaid of it and still owes 65,399,984.455.
//
// Test-only (it fails the running test when a step does not complete). GUI thread only.
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"

namespace dz::devserver {
class DevServer;
}
namespace dz::printing::testing {
class SimulatedPrinterRadio;
}

namespace dz::ui::testing {

// The rep the development server's login page signs in, and the PIN the fixtures give it.
inline constexpr const char* kFixtureRepId = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
inline constexpr const char* kFixturePin = "2580";
// The product of the "photo" fixture and the colour its photo is filled with (RGB).
inline constexpr const char* kPhotoProductId = "prd-0001";
inline constexpr unsigned kPhotoColour = 0xC81E28;
// The tenant of "seeded-usd" (useForeignTenant), and what the active customer owes there.
inline constexpr const char* kForeignCurrency = "$";
inline constexpr int kForeignDecimals = 3;
inline constexpr double kForeignRoundingIncrement = 0.005;
inline constexpr const char* kForeignTimezone = "Pacific/Kiritimati";
inline constexpr double kForeignDebt = 12.345;
// The tenant of "seeded-omr" (useArabicTenant), and what the active customer owes there.
inline constexpr const char* kArabicCurrency = "\u0631.\u0639.";
inline constexpr int kArabicDecimals = 3;
inline constexpr double kArabicRoundingIncrement = 0.005;
inline constexpr const char* kArabicTimezone = "Asia/Muscat";
inline constexpr double kArabicDebt = 12.345;
// The tenant of "seeded-long" (useLongTenant): what the active customer owes, and how each
// product's seeded price p is raised (p * kLongPriceScale + kLongPriceFraction).
inline constexpr const char* kLongCurrency = "\u062F\u0631\u0647\u0645 \u0625\u0645\u0627\u0631\u0627\u062A\u064A";
inline constexpr int kLongDecimals = 3;
inline constexpr double kLongRoundingIncrement = 0.001;
inline constexpr const char* kLongTimezone = "Asia/Dubai";
inline constexpr double kLongDebt = 1234567.891;
inline constexpr double kLongPriceScale = 100000;
inline constexpr double kLongPriceFraction = 0.891;
// The tenant of "seeded-nine" (useNineTenant): what the active customer bought for and has paid
// of it, and how each product's seeded price p is raised (p * kNinePriceScale +
// kNinePriceFraction).
inline constexpr const char* kNineCurrency =
    "\u0641\u0631\u0646\u0643 \u0648\u0633\u0637 \u0623\u0641\u0631\u064A\u0642\u064A";
inline constexpr int kNineDecimals = 3;
inline constexpr double kNineRoundingIncrement = 0.001;
inline constexpr const char* kNineTimezone = "Africa/Douala";
inline constexpr double kNineDebt = 123456789.891;
inline constexpr double kNinePaid = 58056805.436;
inline constexpr double kNineBalance = 65399984.455;  // kNineDebt - kNinePaid
inline constexpr double kNinePriceScale = 10000000;
inline constexpr double kNinePriceFraction = 0.891;

class ScreenFixture {
 public:
  // A tenant the store-settings row can be changed to, and what the active customer then owes.
  struct Tenant {
    const char* currency;
    int decimals;
    double roundingIncrement;
    const char* timezone;
    double debt;
    // Each product's price p (and minimum price) becomes p * priceScale + priceFraction.
    double priceScale = 1;
    double priceFraction = 0;
    // What the active customer pays of `debt` before the drawing (a payment on account).
    double paid = 0;
  };

  // Steps a test takes in the middle of a fixture's setting up, each given the fixture: around
  // the last order the seeded fixtures place (the one they cancel once it is uploaded), before
  // it is placed and once it shows among its shop's orders. Other fixtures take none.
  struct SetUpSteps {
    std::function<void(ScreenFixture&)> beforeLastPlacement;
    std::function<void(ScreenFixture&)> afterLastPlacement;
  };

  // The named fixture, set up (taking `steps` on the way); nullptr for an unknown name.
  static std::unique_ptr<ScreenFixture> make(const std::string& name,
                                             const SetUpSteps& steps = {});
  static std::vector<std::string> names();

  ~ScreenFixture();
  ScreenFixture(const ScreenFixture&) = delete;
  ScreenFixture& operator=(const ScreenFixture&) = delete;

  state::testing::AppHarness& harness() { return *harness_; }
  state::AppState& app() { return harness_->state(); }
  // The context a screen's QML takes (its `context` property).
  AppContext* context() { return context_.get(); }
  // The development server, for fixtures that sync; null otherwise.
  devserver::DevServer* server() { return server_.get(); }
  // The simulated printer's radio of the "printer" fixture; null otherwise.
  printing::testing::SimulatedPrinterRadio* printerRadio() { return printerRadio_; }
  // Runs what the app state has ready (the harness's executor); call between event-loop turns.
  void pump() { harness_->poll(); }
  // Turns the Qt event loop and the app state until `done()` holds; after the tests' limit of
  // real time fails the test at the calling line, naming `what`, and returns false.
  bool pumpUntil(const std::function<bool()>& done, std::string_view what = {},
                 std::source_location where = std::source_location::current());
  // Changes the development server's store-settings row to the foreign tenant (kForeignCurrency
  // ...), as the platform's settings page would; the app state takes it in with the row's sync.
  // Fixtures without a server ignore it.
  void useForeignTenant();
  // The same with the Arabic-letter tenant of "seeded-omr" (kArabicCurrency ...).
  void useArabicTenant();
  // The same with the long-amount tenant of "seeded-long" (kLongCurrency ...), its prices
  // raised as well.
  void useLongTenant();
  // The same with the nine-digit tenant of "seeded-nine" (kNineCurrency ...), its prices raised.
  void useNineTenant();
  void useTenant(const Tenant& tenant);

 private:
  ScreenFixture(bool withServer, bool withPrinter = false, bool decodesPictures = false);
  void setUpEmpty();
  // The seed synced; under `tenant` when given (set on the server before the first sync).
  void setUpSeeded(const Tenant* tenant = nullptr, const SetUpSteps& steps = {});
  void setUpPhoto();
  void setUpLoading();
  void setUpLoadFailed();
  void unlockDirectly();

  std::unique_ptr<devserver::DevServer> server_;
  std::unique_ptr<state::testing::AppHarness> harness_;
  std::shared_ptr<printing::PrinterManager> printer_;
  printing::testing::SimulatedPrinterRadio* printerRadio_ = nullptr;  // owned by printer_
  std::unique_ptr<AppContext> context_;
};

}  // namespace dz::ui::testing
