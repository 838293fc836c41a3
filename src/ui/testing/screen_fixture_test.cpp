// The seeded fixtures over the development server: built while the platform refuses uploads, they
// still bring their orders to the statuses they promise.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "devserver/dev_server.h"
#include "devserver/fault_switches.h"
#include "devserver/server_data.h"
#include "model/domain_types.h"
#include "state/app_state.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui::testing {
namespace {

// The refusals played around the last placement: fewer than the uploader takes before it sets a
// refused change aside as a dead letter (it would never reach the platform then).
constexpr int kRefusals = 3;

// The last order the seeded fixture places is the one it cancels. Uploads are refused from just
// before it is placed, and once it shows among its shop's orders the state's count of queued
// changes reads 0, as it can under load while the order's create still waits in the queue
// (that count is refreshed apart from the orders). The fixture cancels the order only once the
// platform has it: it is kept as a cancelled record, numbered, and the platform has it cancelled.
TEST(SeededFixtureWaitsForTheUpload, CancelsItsLastOrderOnlyOnceThePlatformHasIt) {
  ScreenFixture::SetUpSteps steps;
  steps.beforeLastPlacement = [](ScreenFixture& fixture) {
    fixture.server()->faults().set("mutations", devserver::Fault::serverError, kRefusals);
  };
  steps.afterLastPlacement = [](ScreenFixture& fixture) { fixture.app().queueCount.set(0); };
  const auto fixture = ScreenFixture::make("seeded", steps);
  ASSERT_NE(fixture, nullptr);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the fixture did not complete";

  // Every refusal was played: the last placement's upload went through them.
  EXPECT_EQ(fixture->server()->faults().take("mutations"), std::nullopt);

  std::optional<model::Order> cancelled;
  int delivered = 0;
  int cancelledCount = 0;
  for (const auto& [shop, orders] : fixture->app().sessionOrders.get()) {
    for (const auto& order : orders) {
      EXPECT_FALSE(order.number.empty()) << order.id << " of " << shop << " is not numbered";
      delivered += order.status == model::OrderStatus::delivered ? 1 : 0;
      if (order.status == model::OrderStatus::cancelled) {
        ++cancelledCount;
        cancelled = order;
      }
    }
  }
  EXPECT_EQ(delivered, 1);
  ASSERT_EQ(cancelledCount, 1);
  // The cancellation reaches the platform: the order it numbered is cancelled there too.
  fixture->pumpUntil(
      [&] {
        const auto row = fixture->server()->data().row("commerce_orders", cancelled->id);
        return row && row->value("status", std::string()) == "cancelled";
      },
      "the cancelled order cancelled on the platform");
}

}  // namespace
}  // namespace dz::ui::testing
