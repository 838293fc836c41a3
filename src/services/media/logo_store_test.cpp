/*
 * Drives CommerceLogoStore through the fixture's event loop and server, and tells disk from
 * network by counting requests and token fetches. A logo call returns its bytes before the file
 * write has finished, so the tests look at the directory through files(), which waits for the
 * writes first. Server faults and the online flag steer which path a load takes.
 */
#include "services/media/logo_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/async/task_handle.h"
#include "services/media/image_file_names.h"
#include "services/media/testing/media_test_support.h"

namespace dz::services {
namespace {

namespace fs = std::filesystem;
using devserver::Fault;

const std::string kLogo = "/api/commerce/settings/logo";

class LogoStoreTest : public ::testing::Test, public testing::MediaFixture {
 protected:
  std::shared_ptr<CommerceLogoStore> store =
      CommerceLogoStore::create(main.executor(), access(), support.path());

  // Waits before listing: download() only queues the write, so an immediate listing could miss the
  // new file or still see the old one.
  std::vector<std::string> files() {
    store->waitForBackgroundWork();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store->cacheDirectory())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(LogoStoreTest, EmptyPathYieldsNothingWithoutDiskOrNetwork) {
  EXPECT_EQ(main.run(store->logo("")), std::nullopt);
  EXPECT_EQ(requestsTo(kLogo), 0u);
  EXPECT_EQ(tokenCalls->load(), 0);
}

TEST_F(LogoStoreTest, ConcurrentCallsShareOneDownloadAndTheFileServesOffline) {
  auto both = [&]() -> boost::asio::awaitable<std::pair<std::optional<std::string>,
                                                        std::optional<std::string>>> {
    // Both tasks are spawned before either is joined, so the calls overlap and the later one finds
    // the first one's entry in the in-flight table.
    auto first = engine::spawnTask(main.executor(), store->logo("logos/a.png"));
    auto second = engine::spawnTask(main.executor(), store->logo("logos/a.png"));
    auto a = co_await first.join();
    auto b = co_await second.join();
    co_return std::make_pair(a, b);
  };
  auto [a, b] = main.run(both());
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->starts_with("BM"));
  EXPECT_EQ(requestsTo(kLogo), 1u);
  EXPECT_EQ(files(), std::vector<std::string>{logoFileName("logos/a.png")});

  *online = false;
  // Neither offline call asks for a token: a.png is answered from its file, and b.png misses on
  // disk and stops at the reachability check, which comes before the token provider.
  const int tokensBefore = tokenCalls->load();
  EXPECT_EQ(main.run(store->logo("logos/a.png")), a);
  EXPECT_EQ(tokenCalls->load(), tokensBefore);
  EXPECT_EQ(main.run(store->logo("logos/b.png")), std::nullopt);  // offline, not on disk
  EXPECT_EQ(tokenCalls->load(), tokensBefore);
}

TEST_F(LogoStoreTest, NotFoundIsSilentAndRetriedServerErrorIsLogged) {
  server->faults().set("logo", Fault::notFound, 1);
  EXPECT_EQ(main.run(store->logo("a.png")), std::nullopt);
  EXPECT_TRUE(logLines().empty());
  EXPECT_TRUE(files().empty());

  server->faults().set("logo", Fault::serverError, 1);
  EXPECT_EQ(main.run(store->logo("a.png")), std::nullopt);
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].category, "CommerceLogoStore");
  EXPECT_EQ(lines[0].message, "commerce logo HTTP 500");

  // A failed load leaves neither a file nor an in-flight entry, so every call here reaches the
  // server: 404, 500, then success make three requests.
  EXPECT_TRUE(main.run(store->logo("a.png")));  // the next call tries again
  EXPECT_EQ(requestsTo(kLogo), 3u);
}

TEST_F(LogoStoreTest, NewLogoPathLeavesExactlyOneFileAndLookalikePathsStayApart) {
  ASSERT_TRUE(main.run(store->logo("logo-1.png")));
  // If both paths mapped to one file name, this call would be served from the first logo's file
  // and the request count would stay at 1.
  ASSERT_TRUE(main.run(store->logo("logo_1.png")));  // a different path, not a shared name
  EXPECT_EQ(requestsTo(kLogo), 2u);
  EXPECT_EQ(files(), std::vector<std::string>{logoFileName("logo_1.png")});
}

}  // namespace
}  // namespace dz::services
