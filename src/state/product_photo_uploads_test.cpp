#include "state/product_photo_uploads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "services/media/cache_files.h"
#include "state/photo_upload.h"
#include "state/upload_test_support.h"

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
  testing::SteppedClock clock;
  std::vector<std::string> invalidated;
  std::shared_ptr<ProductPhotoUploads> uploads = ProductPhotoUploads::create(
      main.executor(), access(), services::ProductImagePendingStore(support.path()),
      clock.sleepFunction(), [this](const std::string& id) { invalidated.push_back(id); });

  bool isPending(const std::string& id) { return fs::exists(*uploads->pending().fileURL(id)); }

  // Queues the photo and runs its upload, and the retry task it may start, to the end.
  void queueAndSettle(const std::string& jpeg, const std::string& id) {
    auto task = uploads->queueProductImage(jpeg, id);
    ASSERT_TRUE(task);
    main.run(task->join());
    settle(id);
  }
  void settle(const std::string& id) {
    while (auto retry = uploads->retryTask(id)) {
      try {
        main.run(retry->join());
      } catch (const engine::CancellationError&) {
      }
      main.poll();
    }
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
  EXPECT_TRUE(clock.waits.empty());
}

TEST_F(ProductPhoto, RetryWaitsTwoFiveTenAndTwentySecondsThenGivesUp) {
  queueAndSettle("photo", "p1");  // the product is not on the platform yet: 404 every time

  EXPECT_EQ(clock.waits, (std::vector<testing::SteppedClock::Duration>{seconds(2), seconds(5), seconds(10),
                                                               seconds(20)}));
  EXPECT_EQ(uploadsOf("p1"), 5u);  // the first upload and four retries, at 2, 7, 17 and 37 s
  EXPECT_EQ(count(k404Line), 5u);
  EXPECT_TRUE(isPending("p1"));
  EXPECT_FALSE(uploads->retryTask("p1"));
  EXPECT_TRUE(invalidated.empty());

  // The next pending pass sends it again once the row has arrived.
  putProduct("p1");
  auto pass = uploads->retryPendingProductImages();
  ASSERT_TRUE(pass);
  main.run(pass->join());
  EXPECT_FALSE(isPending("p1"));
}

TEST_F(ProductPhoto, RetryStopsOnceTheRowArrivesAndASecond404StartsNoSecondTask) {
  clock.onWait = [&](std::size_t index) {
    // A 404 from another upload while the task waits finds the task and starts no other: the
    // waits below are those of one task.
    if (index == 0) uploads->scheduleProductImageRetry("p1");
    if (index == 1) putProduct("p1");
  };
  queueAndSettle("photo", "p1");

  // 404 at once, 404 after 2 s, 200 after 5 more; the check after the next wait finds no file.
  EXPECT_EQ(clock.waits,
            (std::vector<testing::SteppedClock::Duration>{seconds(2), seconds(5), seconds(10)}));
  EXPECT_EQ(uploadsOf("p1"), 3u);
  EXPECT_FALSE(isPending("p1"));
  EXPECT_EQ(invalidated, std::vector<std::string>{"p1"});
  EXPECT_FALSE(uploads->retryTask("p1"));
}

TEST_F(ProductPhoto, DeletingTheProductDuringTheWaitsStopsTheRetryWithoutSending) {
  clock.onWait = [&](std::size_t index) {
    if (index == 1) uploads->forgetProduct("p1");
  };
  queueAndSettle("photo", "p1");

  EXPECT_EQ(clock.waits.size(), 2u);
  EXPECT_EQ(uploadsOf("p1"), 2u);  // the first upload and the retry after 2 s
  EXPECT_FALSE(isPending("p1"));
  EXPECT_FALSE(uploads->retryTask("p1"));

  // Forgetting a product without a photo or a retry does nothing more.
  uploads->forgetProduct("p2");
}

TEST_F(ProductPhoto, OtherFailuresLogAndWaitForTheNextPass) {
  putProduct("p1");
  server->faults().set("product_image_upload", Fault::serverError, 1);
  queueAndSettle("photo", "p1");
  EXPECT_EQ(count("product image upload HTTP 500 (will retry)"), 1u);
  EXPECT_FALSE(uploads->retryTask("p1"));
  EXPECT_TRUE(clock.waits.empty());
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
