/*
 * Drives the precacher on a test executor with scripted downloads and checks its progress reports,
 * its limit on parallel downloads, its memory of missing images and its cancellation. The
 * fixture's precacher calls FakeDownloads, which records the calls and answers by product id,
 * while each progress report lands in a list that the tests compare. A test starts a pass and then
 * drains the executor, because nothing happens before the executor is polled. The last test swaps
 * the fakes for the real store and a development server.
 */
#include "services/media/image_precacher.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <map>

#include "engine/async/test_main_executor.h"
#include "services/media/testing/media_test_support.h"

namespace dz::services {
namespace {

using Report = std::pair<int, int>;

// Downloads that take a few turns of the main executor and answer from a table (cached unless
// listed), counting how many run at once.
struct FakeDownloads {
  // Must stay ahead of gate, whose initializer uses it.
  boost::asio::any_io_executor executor;
  std::map<std::string, ImagePrefetchOutcome> outcomes;
  std::vector<std::string> calls;
  int running = 0;
  int mostAtOnce = 0;
  // While set, downloads wait at the gate until they are cancelled.
  bool gated = false;
  // Expires at the far end of the clock, so in practice only cancellation ends a wait on it.
  boost::asio::steady_timer gate{executor, boost::asio::steady_timer::time_point::max()};

  static boost::asio::awaitable<ImagePrefetchOutcome> run(FakeDownloads* self, std::string id) {
    self->calls.push_back(id);
    self->mostAtOnce = std::max(self->mostAtOnce, ++self->running);
    if (self->gated) {
      // Lowered before the wait, because a cancelled wait throws and the line after the loop is
      // then not reached.
      --self->running;
      co_await self->gate.async_wait(boost::asio::use_awaitable);  // throws when cancelled
    }
    // Several turns, so that downloads launched together overlap and mostAtOnce can show more than
    // one.
    for (int i = 0; i < 3; ++i) {
      co_await boost::asio::post(self->executor, boost::asio::use_awaitable);
    }
    --self->running;
    auto found = self->outcomes.find(id);
    co_return found == self->outcomes.end() ? ImagePrefetchOutcome::cached : found->second;
  }
};

class ImagePrecacherTest : public ::testing::Test {
 protected:
  // The order of the members matters: downloads takes its executor from main, and precacher uses
  // both main and downloads.
  engine::TestMainExecutor main;
  FakeDownloads downloads{main.executor()};
  std::vector<Report> reports;
  std::shared_ptr<ProductImagePrecacher> precacher = ProductImagePrecacher::create(
      main.executor(),
      [this](std::string productId, std::string) { return FakeDownloads::run(&downloads, productId); },
      4, [this](int total, int remaining) { reports.emplace_back(total, remaining); });

  // Ids run from p0 upwards and all share one path, which is why the fake can look outcomes up by
  // id alone.
  static std::vector<ImageRef> refs(int count) {
    std::vector<ImageRef> out;
    for (int i = 0; i < count; ++i) out.push_back({"p" + std::to_string(i), "i.png"});
    return out;
  }
  static bool nothingCached(const std::string&, const std::string&) { return false; }
  // Polls until a poll runs nothing more. Downloads waiting at the gate leave nothing ready to
  // run, so this also returns while they are held.
  void drain() {
    while (main.poll() > 0) {
    }
  }
};

TEST_F(ImagePrecacherTest, ReportsAtStartEveryTwelveResultsAndAtTheEndWithAtMostFourAtOnce) {
  precacher->start(refs(30), nothingCached);
  drain();
  // The 12th result leaves 30 - 12 = 18 and the 24th leaves 6; the last six results do not reach
  // another twelfth, so (30, 0) is the report at the end.
  EXPECT_EQ(reports, (std::vector<Report>{{30, 30}, {30, 18}, {30, 6}, {30, 0}}));
  EXPECT_EQ(downloads.calls.size(), 30u);
  EXPECT_EQ(downloads.mostAtOnce, 4);

  reports.clear();
  downloads.calls.clear();
  downloads.mostAtOnce = 0;
  precacher->start(refs(3), nothingCached);
  drain();
  EXPECT_EQ(downloads.calls.size(), 3u);
  EXPECT_EQ(downloads.mostAtOnce, 3);
  EXPECT_EQ(reports, (std::vector<Report>{{3, 3}, {3, 0}}));
}

TEST_F(ImagePrecacherTest, EmptyRefsStoredImagesAndKnownMissingOnesReportOnce) {
  auto list = refs(3);
  list.push_back({"", "x.png"});
  list.push_back({"p9", ""});
  EXPECT_EQ(nonEmptyImageRefs(list).size(), 3u);
  precacher->start(list, [](const std::string&, const std::string&) { return true; });
  drain();
  // The two incomplete refs are left out of the total, while the three stored ones count in it but
  // need no download. The single report is the one at the start.
  EXPECT_EQ(reports, (std::vector<Report>{{3, 0}}));
  EXPECT_TRUE(downloads.calls.empty());

  reports.clear();
  precacher->start({}, nothingCached);
  drain();
  EXPECT_EQ(reports, (std::vector<Report>{{0, 0}}));
}

TEST_F(ImagePrecacherTest, MissingImagesAreSkippedUntilResetAndFailuresStayRemaining) {
  downloads.outcomes = {{"p0", ImagePrefetchOutcome::noImage},
                        {"p1", ImagePrefetchOutcome::failed},
                        {"p2", ImagePrefetchOutcome::failed}};
  precacher->start(refs(4), nothingCached);
  drain();
  // Of four images, p0 (missing) and p3 (cached by default) count down, while the failed p1 and p2
  // keep remaining at 2.
  EXPECT_EQ(reports.back(), (Report{4, 2}));
  EXPECT_EQ(precacher->known404(), (std::set<std::string>{"p0|i.png"}));

  downloads.calls.clear();
  precacher->start(refs(4), nothingCached);
  drain();
  // p3 is asked for again because nothingCached denies that it was stored; only p0 is held back,
  // by known404.
  EXPECT_EQ(downloads.calls, (std::vector<std::string>{"p1", "p2", "p3"}));

  precacher->reset();
  EXPECT_TRUE(precacher->known404().empty());
  downloads.calls.clear();
  precacher->start(refs(1), nothingCached);
  drain();
  EXPECT_EQ(downloads.calls, (std::vector<std::string>{"p0"}));
}

TEST_F(ImagePrecacherTest, NewPassCancelsTheOldOneWhichStopsAddingDownloads) {
  downloads.gated = true;
  precacher->start(refs(20), nothingCached);
  drain();  // the first pass has started four downloads, which wait at the gate
  EXPECT_EQ(downloads.calls.size(), 4u);
  // Opened before the second start, since each download reads the flag when it begins. The four
  // that already wait are not released by this, only by their cancellation.
  downloads.gated = false;
  precacher->start(refs(2), nothingCached);
  drain();
  // The old pass's downloads were cancelled and it started no more; the new pass ran its two.
  EXPECT_EQ(downloads.calls.size(), 4u + 2u);
  EXPECT_EQ(reports.front(), (Report{20, 20}));
  // The cancelled downloads count as failed, so the old pass still has 20 remaining when its
  // fourth outcome brings inFlight to zero and triggers its end report.
  EXPECT_EQ(std::count(reports.begin(), reports.end(), Report{20, 20}), 2);  // start and end
  EXPECT_NE(std::find(reports.begin(), reports.end(), Report{2, 0}), reports.end());
}

TEST_F(ImagePrecacherTest, PrefetchesIntoTheRealStore) {
  testing::MediaFixture media;
  auto store =
      ProductImageStore::create(media.main.executor(), media.access(), media.codec, media.support.path());
  std::vector<Report> seen;
  auto real = ProductImagePrecacher::create(
      media.main.executor(),
      [store](std::string id, std::string path) { return store->prefetch(std::move(id), std::move(path)); },
      4, [&](int total, int remaining) { seen.emplace_back(total, remaining); });
  // One request is answered with not found, which the precacher records as a missing image. That
  // still counts down, hence (6, 0) below with one key in known404.
  media.server->faults().set("product_image", devserver::Fault::notFound, 1);
  real->start(refs(6), [store](const std::string& id, const std::string& path) {
    return store->isCachedOnDisk(id, path);
  });
  // Six results stay short of a twelfth, so the second report is the one at the end. Posting
  // between the checks gives the pass its turns on the same executor.
  media.main.run([&]() -> boost::asio::awaitable<void> {
    while (seen.size() < 2) co_await boost::asio::post(media.main.executor(), boost::asio::use_awaitable);
  }());
  EXPECT_EQ(seen.back(), (Report{6, 0}));
  EXPECT_EQ(real->known404().size(), 1u);
  EXPECT_EQ(media.requestsTo("/api/commerce/products/"), 6u);
}

}  // namespace
}  // namespace dz::services
