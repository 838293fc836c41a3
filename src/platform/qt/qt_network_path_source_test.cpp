/*
 * Checks the reachability mapping value by value, and that start() calls back no more than once.
 */
#include "platform/qt/qt_network_path_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace dz::platform {
namespace {

TEST(Reachability, QtReachabilityMapsToSatisfiedPaths) {
  using R = QNetworkInformation::Reachability;
  EXPECT_FALSE(QtNetworkPathSource::isSatisfied(R::Disconnected));
  EXPECT_FALSE(QtNetworkPathSource::isSatisfied(R::Local));
  EXPECT_TRUE(QtNetworkPathSource::isSatisfied(R::Site));
  EXPECT_TRUE(QtNetworkPathSource::isSatisfied(R::Online));
  EXPECT_TRUE(QtNetworkPathSource::isSatisfied(R::Unknown));
}

TEST(Reachability, QtSourceReportsAtMostTheFirstPathOnStart) {
  int argc = 1;
  char name[] = "qt_network_path_source_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  // Declared outside the inner scope, so the counter outlives the source whose callback refers to
  // it.
  int updates = 0;
  {
    QtNetworkPathSource source;
    // No event loop is entered, so the update expected here is the one start() makes itself.
    source.start([&](bool) { ++updates; });
    // With a backend the first path is reported at once; without one, never.
    EXPECT_LE(updates, 1);
  }
}

}  // namespace
}  // namespace dz::platform
