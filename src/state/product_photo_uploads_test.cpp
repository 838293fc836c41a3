#include "state/product_photo_uploads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "services/media/cache_files.h"
#include "state/photo_upload.h"
#include "state/testing/virtual_time.h"
#include "state/testing/upload_test_support.h"
#include "testing/wait_limit.h"

namespace dz::state {
namespace {

namespace fs = std::filesystem;
using devserver::Fault;
using std::chrono::seconds;

const std::string kProducts = "/api/commerce/products/";
const std::string k404Line =
    "product image 404 (row not yet synced) \xE2\x80\x94 scheduling bounded retry";

class ProductPhoto : public ::testing::Test, public testing::UploadFixture {
 protected:
  using Duration = std::chrono::steady_clock::duration;

  ~ProductPhoto() override {
    for (auto& [id, task] : backoffTasks) task.cancel();
    main.poll();
  }

  std::shared_ptr<testing::VirtualTime> time =
      std::make_shared<testing::VirtualTime>(model::Instant{});
  std::vector<std::string> invalidated;
  ProductPhotoUploads::BackoffTasks backoffTasks;
  std::shared_ptr<ProductPhotoUploads> uploads = ProductPhotoUploads::create(
      main.executor(), access(), services::ProductImagePendingStore(support.path()), time,
      [this](const std::string& id) { invalidated.push_back(id); }, backoffTasks);
  // The virtual times at which the retry task woke, in order.
  std::vector<Duration> wakes;

  bool isPending(const std::string& id) { return fs::exists(*uploads->pending().fileURL(id)); }

  // Queues the photo and runs its upload, and the retry task it may start, to the end.
  void queueAndSettle(const std::string& jpeg, const std::string& id,
                      const std::function<void(std::size_t)>& beforeWake = {}) {
    auto task = uploads->queueProductImage(jpeg, id);
    ASSERT_TRUE(task);
    main.run(task->join());
    settle(id, beforeWake);
  }

  // Runs the product's retry task to its end: its uploads in real time, its waits in virtual
  // time. `beforeWake(n)` runs while the task waits for the n-th time (0 first).
  void settle(const std::string& id, const std::function<void(std::size_t)>& beforeWake = {}) {
    const auto limit = std::chrono::steady_clock::now() + dz::testing::waitLimit();
    std::size_t hooked = 0;
    while (uploads->retryTask(id) || time->sleepers() > 0) {
      main.poll();
      if (const auto next = time->nextDeadline()) {
        if (beforeWake && hooked == wakes.size()) {
          ++hooked;
          beforeWake(wakes.size());
          continue;  // the hook may have ended the wait
        }
        wakes.push_back(*next);
        time->advanceTo(*next);
        continue;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the retry task never ended";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    main.poll();
  }

  std::size_t uploadsOf(const std::string& id) {
    return requestsTo(kProducts + id + "/image").size();
  }
  std::size_t count(const std::string& line) {
    const auto messages = log.messages();
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), line));
  }
};

TEST_F(ProductPhoto, KnownProductIsSentOnceThenTheFileGoesAndTheCacheIsInvalidated) {
  putProduct("p1");
  auto first = uploads->queueProductImage("first photo", "p1");  // its upload has not run yet
  ASSERT_TRUE(first);
  queueAndSettle("second photo", "p1");
  main.run(first->join());

  const auto sent = requestsTo(kProducts + "p1/image");
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer access-token-1");
  // The file was replaced before either upload read it, so every upload sent the second photo.
  for (const auto& request : sent) {
    EXPECT_EQ(request.body,
              multipartPhotoBody(boundaryOf(request), "product-p1.jpg", "second photo"));
  }
  EXPECT_FALSE(isPending("p1"));
  ASSERT_FALSE(invalidated.empty());
  EXPECT_EQ(invalidated[0], "p1");
  EXPECT_TRUE(wakes.empty());
}

TEST_F(ProductPhoto, RetryWaitsTwoFiveTenAndTwentySecondsThenGivesUp) {
  queueAndSettle("photo", "p1");  // the product is not on the platform yet: 404 every time

  // The first upload, then four retries at 2, 7, 17 and 37 seconds.
  EXPECT_EQ(wakes, (std::vector<Duration>{seconds(2), seconds(7), seconds(17), seconds(37)}));
  EXPECT_EQ(uploadsOf("p1"), 5u);
  EXPECT_EQ(count(k404Line), 5u);
  EXPECT_EQ(log.entries().front().level, platform::LogLevel::info);
  EXPECT_TRUE(isPending("p1"));
  EXPECT_TRUE(backoffTasks.empty());
  EXPECT_TRUE(invalidated.empty());

  // The next pending pass sends it again once the row has arrived.
  putProduct("p1");
  auto pass = uploads->retryPendingProductImages();
  ASSERT_TRUE(pass);
  main.run(pass->join());
  EXPECT_FALSE(isPending("p1"));
}

TEST_F(ProductPhoto, RetryStopsOnceTheRowArrivesAndASecond404StartsNoSecondTask) {
  queueAndSettle("photo", "p1", [&](std::size_t wait) {
    if (wait == 0) {
      // A 404 from another upload while the task waits finds the task and starts no other.
      uploads->scheduleProductImageRetry("p1");
      EXPECT_EQ(backoffTasks.size(), 1u);
      EXPECT_EQ(time->sleepers(), 1u);
    }
    if (wait == 1) putProduct("p1");
  });

  // 404 at once, 404 after 2 s, 200 after 5 more; the check after the next wait finds no file.
  EXPECT_EQ(wakes, (std::vector<Duration>{seconds(2), seconds(7), seconds(17)}));
  EXPECT_EQ(uploadsOf("p1"), 3u);
  EXPECT_FALSE(isPending("p1"));
  EXPECT_EQ(invalidated, std::vector<std::string>{"p1"});
  EXPECT_TRUE(backoffTasks.empty());
}

TEST_F(ProductPhoto, DeletingTheProductDuringTheWaitsStopsTheRetryWithoutSending) {
  queueAndSettle("photo", "p1", [&](std::size_t wait) {
    if (wait == 1) uploads->forgetProduct("p1");
  });

  EXPECT_EQ(wakes, std::vector<Duration>{seconds(2)});
  EXPECT_EQ(uploadsOf("p1"), 2u);  // the first upload and the retry after 2 s
  EXPECT_FALSE(isPending("p1"));
  EXPECT_TRUE(backoffTasks.empty());
  EXPECT_EQ(time->sleepers(), 0u);

  // Forgetting a product without a photo or a retry does nothing more.
  uploads->forgetProduct("p2");
}

TEST_F(ProductPhoto, OtherFailuresLogAndWaitForTheNextPass) {
  putProduct("p1");
  server->faults().set("product_image_upload", Fault::serverError, 1);
  queueAndSettle("photo", "p1");
  EXPECT_EQ(count("product image upload HTTP 500 (will retry)"), 1u);
  EXPECT_TRUE(backoffTasks.empty());
  EXPECT_TRUE(wakes.empty());
  EXPECT_TRUE(isPending("p1"));

  server.reset();  // the port now refuses connections
  main.run(uploads->uploadProductImage("p1"));
  EXPECT_TRUE(isPending("p1"));
  ASSERT_FALSE(log.messages().empty());
  EXPECT_TRUE(log.messages().back().starts_with("product image upload failed (will retry): "));
  EXPECT_EQ(log.entries().back().level, platform::LogLevel::error);
}

TEST_F(ProductPhoto, NoBackendOrNoTokenKeepsThePhotoSilently) {
  putProduct("p1");
  *backendConfigured = false;
  queueAndSettle("photo", "p1");
  *backendConfigured = true;
  *signedIn = false;
  main.run(uploads->uploadProductImage("p1"));

  EXPECT_EQ(uploadsOf("p1"), 0u);
  EXPECT_TRUE(isPending("p1"));
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(ProductPhoto, EmptyAndUnsafeIdsAreNeitherStoredNorSent) {
  EXPECT_FALSE(uploads->queueProductImage("photo", ""));
  EXPECT_TRUE(log.messages().empty());  // an empty id is simply nothing to do
  for (const std::string id : {"a b", "a\"b", "../x", "x.y"}) {
    EXPECT_FALSE(uploads->queueProductImage("photo", id)) << id;
  }
  EXPECT_EQ(count("product photo skipped: product id is not a safe file name"), 4u);
  EXPECT_TRUE(uploads->pending().pendingIds().empty());

  // A file with an unsafe name found in the directory is left out of the pass.
  std::ofstream(uploads->pending().directory() / "a b.jpg") << "photo";
  EXPECT_FALSE(uploads->retryPendingProductImages());
  EXPECT_EQ(count("product photo skipped: product id is not a safe file name"), 5u);
  EXPECT_TRUE(requestsTo(kProducts).empty());
}

TEST_F(ProductPhoto, PendingPassSendsEveryWaitingPhotoInTurn) {
  EXPECT_FALSE(uploads->retryPendingProductImages());
  putProduct("p1");
  putProduct("p2");
  const auto directory = uploads->pending().directory();
  services::writeCacheFile(directory / "p1.jpg", "one");
  services::writeCacheFile(directory / "p2.jpg", "two");
  services::writeCacheFile(directory / "p3.JPG", "not pending");

  auto pass = uploads->retryPendingProductImages();
  ASSERT_TRUE(pass);
  main.run(pass->join());
  EXPECT_EQ(uploadsOf("p1"), 1u);
  EXPECT_EQ(uploadsOf("p2"), 1u);
  EXPECT_TRUE(uploads->pending().pendingIds().empty());
  EXPECT_TRUE(fs::exists(directory / "p3.JPG"));
}

}  // namespace
}  // namespace dz::state
