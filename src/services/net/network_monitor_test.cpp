/*
 * Drives a NetworkMonitor with a fake path source and a main executor that runs posted work only
 * when polled. A test can therefore stop between the two effects of one update: the flag changes
 * inside deliver(), the published value at the next poll().
 */
#include "services/net/network_monitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/async/test_main_executor.h"

namespace dz::services {
namespace {

// `source` points into the fake that the monitor owns, so it dangles once `monitor` is reset.
// `monitor` is declared last and so destroyed first, while the executor still exists.
struct MonitorFixture {
  engine::TestMainExecutor main;
  platform::FakeNetworkPathSource* source = nullptr;
  std::unique_ptr<NetworkMonitor> monitor;

  MonitorFixture() {
    auto fake = std::make_unique<platform::FakeNetworkPathSource>();
    // Taken before the move below, which leaves `fake` null.
    source = fake.get();
    monitor = std::make_unique<NetworkMonitor>(main.executor(), std::move(fake));
  }
};

TEST(Reachability, ReadsTrueUntilTheFirstPathArrives) {
  MonitorFixture f;
  EXPECT_TRUE(f.monitor->reachable().get());
  EXPECT_TRUE(f.monitor->flag()->get());
  f.source->deliver(false);  // not started: no handler yet
  f.main.poll();
  EXPECT_TRUE(f.monitor->reachable().get());
  EXPECT_TRUE(f.monitor->flag()->get());
}

TEST(Reachability, FlagChangesBeforeThePublishedValueAndEveryUpdateIsPublished) {
  MonitorFixture f;
  std::vector<bool> seen;
  auto connection = f.monitor->reachable().observe([&](bool value) { seen.push_back(value); });
  f.monitor->start();

  f.source->deliver(false);  // an unsatisfied path, or one that requires a connection
  EXPECT_FALSE(f.monitor->flag()->get());
  EXPECT_TRUE(f.monitor->reachable().get());  // not yet on the main executor
  f.main.poll();
  EXPECT_FALSE(f.monitor->reachable().get());

  f.source->deliver(true);
  f.source->deliver(true);
  f.main.poll();
  // Observing does not replay the initial true, and the repeated true is not merged: three
  // deliveries, three entries.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(f.monitor->flag()->get());
}

TEST(Reachability, UpdateQueuedBeforeTheMonitorIsGoneDoesNothingAndTheFlagLivesOn) {
  MonitorFixture f;
  f.monitor->start();
  // `auto` copies the shared_ptr; a reference would point into the destroyed monitor.
  auto flag = f.monitor->flag();
  f.source->deliver(false);
  f.monitor.reset();
  f.main.poll();  // the queued update finds no monitor
  EXPECT_FALSE(flag->get());
}

}  // namespace
}  // namespace dz::services
