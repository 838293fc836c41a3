/*
 * Exercises the image store end to end: operations run on the test's main executor against a
 * loopback server and real files in a temporary directory, and are judged by request and token
 * counts, log lines and what is left on disk or in memory. File jobs of a load or an invalidation
 * run in the background, so waitForBackgroundWork() comes before a check of their effect. A second
 * store on the same directory starts with empty memory and shows what the disk alone can answer.
 * Races are made repeatable by a held token or a held decode, not by sleeping. Names, URLs, codec
 * and memory cache are also tested without a store.
 */
#include "services/media/product_image_store.h"

#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <tuple>

#include "engine/async/task_handle.h"
#include "services/media/image_file_names.h"
#include "services/media/testing/media_test_support.h"

namespace dz::services {
namespace {

namespace fs = std::filesystem;
using devserver::Fault;

// Path prefix for requestsTo(): it counts the requests for any product's image since the server
// started, so a test compares totals or takes the count beforehand.
const std::string kImages = "/api/commerce/products/";

model::Product product(std::string id, std::string path) {
  model::Product p;
  p.productId = std::move(id);
  p.imagePath = std::move(path);
  return p;
}

std::vector<std::string> filesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order; sorting makes the result comparable with a fixed
  // list, which must itself be in sorted order.
  std::sort(names.begin(), names.end());
  return names;
}

class ProductImageStoreTest : public ::testing::Test, public testing::MediaFixture {
 protected:
  std::shared_ptr<ProductImageStore> makeStore() {
    return ProductImageStore::create(main.executor(), access(), codec, support.path());
  }
  // Built after the MediaFixture base, whose server, codec and directory makeStore() uses, and
  // destroyed before it, so the store's last file jobs still find their directory.
  std::shared_ptr<ProductImageStore> store = makeStore();
};

TEST(ProductImageStoreNames, SanitizeKeepsLettersNumbersAndUnderscoreOfAnyScript) {
  // Each character that is no letter, number or underscore becomes one underscore, counted by
  // character and not by byte: the emoji takes four bytes in UTF-8 but leaves a single "_".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"p-1_a/b c.png", "p_1_a_b_c_png"},
      {"", ""},
      {"منتج-١٢", "منتج_١٢"},
      {"a😀b", "a_b"},
      {"e\u0301.x", "e\u0301_x"},  // a letter with its combining mark stays one character
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(sanitizeFileName(input), expected) << input;
  }
}

TEST(ProductImageStoreNames, CacheNamesAreInjectiveAndPrefixesStayPerProduct) {
  // Both ids sanitise to "p_1", and both paths below to "a_b", so the sanitised text alone would
  // let two products or two pictures share one file.
  EXPECT_NE(productImageFileName("p-1", "a.png"), productImageFileName("p_1", "a.png"));
  EXPECT_NE(productImageFileName("p", "a/b"), productImageFileName("p", "a_b"));
  EXPECT_NE(logoFileName("logo-1.png"), logoFileName("logo_1.png"));
  EXPECT_TRUE(productImageFileName("p", "x").starts_with(productImageFilePrefix("p")));
  // A bare "p" as prefix would also match the names of these three ids, and a search for p's files
  // would then pick up theirs.
  for (const auto* other : {"p_1", "p-1", "p_x"}) {
    EXPECT_FALSE(productImageFileName(other, "x").starts_with(productImageFilePrefix("p")))
        << other;
  }
}

TEST(ProductImageStoreNames, ProductIdIsOnePercentEncodedPathSegment) {
  // An unencoded slash would split the id into two path segments, and the server would see another
  // route.
  EXPECT_EQ(productImageURL("https://api.example.com", "a/b c"),
            "https://api.example.com/api/commerce/products/a%2Fb%20c/image");
  // The base already ends in a slash; the joined URL must not contain a double one.
  EXPECT_EQ(productImageURL("https://api.example.com/base/", "p1"),
            "https://api.example.com/base/api/commerce/products/p1/image");
  EXPECT_EQ(logoURL("https://api.example.com"), "https://api.example.com/api/commerce/settings/logo");
}

TEST_F(ProductImageStoreTest, EmptyIdOrPathHasNoImageAndTouchesNothing) {
  for (const auto& p : {product("", "a.png"), product("p1", "")}) {
    EXPECT_EQ(main.run(store->image(p)), nullptr);
    EXPECT_EQ(main.run(store->fullImage(p)), nullptr);
    EXPECT_EQ(main.run(store->prefetch(p.productId, p.imagePath)), ImagePrefetchOutcome::noImage);
    EXPECT_EQ(store->memoryImage(p), nullptr);
  }
  // Counts over both products and all operations: the empty id or path is turned away before a
  // token is asked for, not merely before the request.
  EXPECT_EQ(tokenCalls->load(), 0);
  EXPECT_EQ(requestsTo(kImages), 0u);
}

TEST_F(ProductImageStoreTest, DiskHitIsAnsweredOfflineWithoutAskingForAToken) {
  EXPECT_EQ(main.run(store->prefetch("p1", "img/1.png")), ImagePrefetchOutcome::cached);
  // The second call finds the file of the first and still answers `cached`; the request count of 1
  // below tells the two cases apart.
  EXPECT_EQ(main.run(store->prefetch("p1", "img/1.png")), ImagePrefetchOutcome::cached);
  EXPECT_EQ(requestsTo(kImages), 1u);
  // The mask drops the set-id and sticky bits, so exactly the nine access bits are compared: read
  // and write for the owner, nothing for group or others.
  EXPECT_EQ(fs::status(store->diskPath("p1", "img/1.png")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  *online = false;
  const int tokensBefore = tokenCalls->load();
  // A new store has nothing in memory, so with the platform unreachable a picture can only come
  // from the file that the prefetch wrote.
  auto fresh = makeStore();
  const auto p = product("p1", "img/1.png");
  EXPECT_EQ(fresh->memoryImage(p), nullptr);  // never loads, even with the file on disk
  auto thumbnail = main.run(fresh->image(p));
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->width(), 64);
  // Compares pointers: the memory cache holds the very object that image() returned, not a second
  // decode of the file.
  EXPECT_EQ(fresh->memoryImage(p), thumbnail);
  EXPECT_NE(main.run(fresh->fullImage(p)), nullptr);
  EXPECT_EQ(tokenCalls->load(), tokensBefore);
  EXPECT_EQ(requestsTo(kImages), 1u);

  // Offline and not on disk: nothing, and no token either.
  EXPECT_EQ(main.run(fresh->image(product("p2", "x.png"))), nullptr);
  // Being offline says nothing about whether the product has a picture, so the outcome is `failed`
  // and not `noImage`.
  EXPECT_EQ(main.run(fresh->prefetch("p2", "x.png")), ImagePrefetchOutcome::failed);
  EXPECT_EQ(tokenCalls->load(), tokensBefore);
}

TEST_F(ProductImageStoreTest, ConcurrentCallersShareOneLoad) {
  const auto p = product("p1", "a.png");
  // Both tasks are spawned before either is joined. Joining the first one earlier would let the
  // second be answered from memory, and the shared load would go untested.
  auto both = [&]() -> boost::asio::awaitable<std::pair<ImagePtr, ImagePtr>> {
    auto first = engine::spawnTask(main.executor(), store->image(p));
    auto second = engine::spawnTask(main.executor(), store->image(p));
    auto a = co_await first.join();
    auto b = co_await second.join();
    co_return std::make_pair(a, b);
  };
  auto [a, b] = main.run(both());
  ASSERT_NE(a, nullptr);
  // Equal pointers show that one decoded image was handed to both callers.
  EXPECT_EQ(a, b);
  EXPECT_EQ(requestsTo(kImages), 1u);
  EXPECT_EQ(main.run(store->image(p)), a);  // from memory now
  EXPECT_EQ(requestsTo(kImages), 1u);
}

TEST_F(ProductImageStoreTest, NotFoundIsSilentAndOtherStatusesAreLoggedByLoadsOnly) {
  // The two calls that follow make one request each, which uses up the two faults set here; the
  // same holds for the server errors below.
  server->faults().set("product_image", Fault::notFound, 2);
  EXPECT_EQ(main.run(store->image(product("p1", "a.png"))), nullptr);
  EXPECT_EQ(main.run(store->prefetch("p1", "a.png")), ImagePrefetchOutcome::noImage);
  EXPECT_TRUE(logLines().empty());

  server->faults().set("product_image", Fault::serverError, 2);
  // The prefetch goes first and must leave the log empty, so the single line found after image()
  // can only come from the load.
  EXPECT_EQ(main.run(store->prefetch("p9", "a.png")), ImagePrefetchOutcome::failed);
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(main.run(store->image(product("p9", "a.png"))), nullptr);
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, platform::LogLevel::error);
  EXPECT_EQ(lines[0].category, "ProductImageStore");
  EXPECT_EQ(lines[0].message, "product image HTTP 500 for p9");
  EXPECT_FALSE(store->isCachedOnDisk("p9", "a.png"));
}

TEST_F(ProductImageStoreTest, BodyThatIsNotAnImageIsStoredByPrefetchButNeverDecoded) {
  server->faults().set("product_image", Fault::malformedLine, 2);
  // A prefetch keeps the bytes as they came without decoding them, so a body that is no picture
  // still counts as `cached`.
  EXPECT_EQ(main.run(store->prefetch("p1", "a.png")), ImagePrefetchOutcome::cached);
  EXPECT_EQ(main.run(store->image(product("p1", "a.png"))), nullptr);
  EXPECT_EQ(requestsTo(kImages), 2u);  // the undecodable file sent the load to the network
  // The load may have queued a write of its own download; the file is read only once such jobs are
  // done.
  store->waitForBackgroundWork();
  std::ifstream in(store->diskPath("p1", "a.png"));
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "this is not an image");
}

TEST_F(ProductImageStoreTest, NewImagePathReplacesTheProductsOldFile) {
  EXPECT_EQ(main.run(store->prefetch("p-1", "old.png")), ImagePrefetchOutcome::cached);
  // "p_1" sanitises to the same text as "p-1". Its file must survive when the other product gets a
  // new picture, which shows that old files are matched by more than the readable part of the
  // name.
  EXPECT_EQ(main.run(store->prefetch("p_1", "old.png")), ImagePrefetchOutcome::cached);
  ASSERT_NE(main.run(store->image(product("p-1", "new.png"))), nullptr);
  // image() can return before its file job has run; without this wait the listing could still show
  // old.png.
  store->waitForBackgroundWork();
  // The list must stand in the order filesIn() sorts it. Both names start with "p_1", so a change
  // to how names are formed may swap the two entries.
  EXPECT_EQ(filesIn(store->cacheDirectory()),
            (std::vector<std::string>{productImageFileName("p-1", "new.png"),
                                      productImageFileName("p_1", "old.png")}));
}

TEST_F(ProductImageStoreTest, InvalidateEmptiesMemoryAndDeletesOnlyThatProductsFiles) {
  // "p" is the beginning of the other two ids, and those two sanitise alike: a loose match on file
  // names would delete too much.
  for (const auto* id : {"p", "p_1", "p-1"}) {
    ASSERT_NE(main.run(store->image(product(id, "a.png"))), nullptr);
  }
  store->waitForBackgroundWork();
  EXPECT_EQ(store->memory().count(), 3u);

  // An empty id is ignored entirely; it does not even empty the memory cache, as any real id does.
  store->invalidate("");
  EXPECT_EQ(store->memory().count(), 3u);
  store->invalidate("p");
  store->waitForBackgroundWork();
  // Memory is emptied for all three products, while the disk loses only the files of "p"; the
  // other two can be decoded again without a request.
  EXPECT_EQ(store->memory().count(), 0u);
  EXPECT_FALSE(store->isCachedOnDisk("p", "a.png"));
  EXPECT_TRUE(store->isCachedOnDisk("p_1", "a.png"));
  EXPECT_TRUE(store->isCachedOnDisk("p-1", "a.png"));
}

TEST_F(ProductImageStoreTest, InvalidateCancelsTheProductsRunningLoad) {
  const auto p = product("p1", "a.png");
  auto racing = [&]() -> boost::asio::awaitable<ImagePtr> {
    // The loads are queued on the main executor ahead of the post below, so they have started when
    // the test resumes. Without that turn, invalidate() would find no running load to cancel.
    auto load = engine::spawnTask(main.executor(), store->image(p));
    auto other = engine::spawnTask(main.executor(), store->image(product("p2", "a.png")));
    co_await boost::asio::post(main.executor(), boost::asio::use_awaitable);  // loads started
    store->invalidate("p1");
    EXPECT_NE(co_await other.join(), nullptr);  // another product's load runs on
    co_return co_await load.join();
  };
  EXPECT_EQ(main.run(racing()), nullptr);
  store->waitForBackgroundWork();
  EXPECT_EQ(store->memoryImage(p), nullptr);
  // The cancelled load must be gone from the table of running loads; otherwise this call would
  // join it and get its null result.
  EXPECT_NE(main.run(store->image(p)), nullptr);  // a later call loads afresh
}

// The store's awaitables may start after the product they were made from has changed or gone:
// the image view's source makes them in a lambda that takes the product by value and returns
// them unstarted. Each keeps the product it was given.
class CoroutineArguments : public ProductImageStoreTest {};

// Takes an awaitable from a product, spoils and frees the product, and only then starts the
// awaitable. A coroutine that held a reference to its argument would read the spoilt id or freed
// memory.
TEST_F(CoroutineArguments, AnImageAwaitableOutlivesTheProductItWasMadeFrom) {
  using Make = std::function<boost::asio::awaitable<ImagePtr>(const model::Product&)>;
  // Ids and paths longer than a short string's inline buffer: their bytes live on the heap.
  const std::string id = "product-" + std::string(40, 'k');
  const std::string path = "products/" + id + "/image/1";
  const std::vector<std::pair<const char*, Make>> cases = {
      {"thumbnail", [&](const model::Product& p) { return store->image(p); }},
      {"full image", [&](const model::Product& p) { return store->fullImage(p); }},
      {"the image view's source",
       [&, source = std::function<boost::asio::awaitable<ImagePtr>(model::Product)>(
               [s = store](model::Product p) { return s->image(std::move(p)); })](
           const model::Product& p) { return source(p); }},
  };
  for (const auto& [name, make] : cases) {
    // Clears memory and disk, so the case has to use its id and path for a real load instead of
    // meeting the picture left by the case before.
    store->invalidate(id);  // each case loads afresh
    store->waitForBackgroundWork();
    auto given = std::make_unique<model::Product>(product(id, path));
    auto pending = make(*given);
    // The id is 48 characters long ("product-" and 40 letters). Overwriting it with as many x's
    // reuses the same buffer, so even a view of the old bytes would show the change before the
    // product is freed.
    given->productId.assign(id.size(), 'x');
    given->imagePath.clear();
    given.reset();
    const ImagePtr image = main.run(std::move(pending));
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->width(), 64) << name;
  }
  store->waitForBackgroundWork();
  // The file is found under the original id and path, so the write job used the values given at
  // the call and not the overwritten ones.
  EXPECT_TRUE(store->isCachedOnDisk(id, path));
}

// A token that is handed out only once the test opens the gate: a download waits there, after
// it has begun, for as long as the test needs.
boost::asio::awaitable<std::optional<RepAccessToken>> heldToken(
    std::shared_ptr<boost::asio::steady_timer> gate, std::shared_ptr<int> asked) {
  // Counted before the wait, so a non-zero value tells the test that the download has begun and is
  // now held at the gate.
  ++*asked;
  // Cancelling the timer ends the wait with an error code; as_tuple returns that as a value, where
  // plain use_awaitable would throw and no token would be handed out.
  co_await gate->async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
  co_return RepAccessToken{"rep-1", "access-token-1"};
}

// A rep replaces a photo while a download of the old one is under way (the pre-cache's, or the
// full picture's): the old bytes never come back as the product's cache file.
class PrefetchInvalidate : public ProductImageStoreTest {};

TEST_F(PrefetchInvalidate, ADownloadUnderWayWritesNothingAfterTheProductWasInvalidated) {
  using Start = std::function<engine::TaskHandle<bool>(ProductImageStore&)>;
  // A case starts one kind of download and yields true when it reported success: `cached` for the
  // prefetch, a non-null picture for the full image.
  const auto p = product("p1", "a.png");
  const std::vector<std::pair<const char*, Start>> cases = {
      {"prefetch",
       [&](ProductImageStore& held) {
         auto cached = [](ImagePrefetchOutcome o) { return o == ImagePrefetchOutcome::cached; };
         // The captures of a coroutine lambda live in the closure and not in the coroutine frame.
         // The closure itself is therefore moved into spawnTask; passing body() would leave the
         // running coroutine with captures that died when this function returned.
         auto body = [&held, cached]() -> boost::asio::awaitable<bool> {
           co_return cached(co_await held.prefetch("p1", "a.png"));
         };
         return engine::spawnTask(main.executor(), std::move(body));
       }},
      {"full image",
       [&](ProductImageStore& held) {
         auto body = [&held, p]() -> boost::asio::awaitable<bool> {
           co_return co_await held.fullImage(p) != nullptr;
         };
         return engine::spawnTask(main.executor(), std::move(body));
       }},
  };
  for (const auto& [name, start] : cases) {
    fs::remove_all(store->cacheDirectory());  // each download finds no file and goes out
    // An expiry at the end of the clock's range is not reached in practice, so only gate->cancel()
    // opens the gate.
    auto gate = std::make_shared<boost::asio::steady_timer>(
        main.executor(), boost::asio::steady_timer::time_point::max());
    auto asked = std::make_shared<int>(0);
    // The `this->` is needed: the local variable of the same name already hides the member
    // function inside its own initialiser.
    auto access = this->access();
    access.tokenProvider = [gate, asked] { return heldToken(gate, asked); };
    auto held = ProductImageStore::create(main.executor(), access, codec, support.path());

    // The order is the point: the download must have begun before invalidate(), and the old files
    // must be gone before the token is released. A late write would then put a file into an empty
    // directory, where the check below finds it.
    auto racing = [&]() -> boost::asio::awaitable<bool> {
      auto download = start(*held);
      while (*asked == 0) co_await boost::asio::post(main.executor(), boost::asio::use_awaitable);
      held->invalidate("p1");
      held->waitForBackgroundWork();  // the removal of the old files has run
      gate->cancel();
      co_return co_await download.join();
    };
    const bool kept = main.run(racing());
    held->waitForBackgroundWork();
    EXPECT_FALSE(held->isCachedOnDisk("p1", "a.png")) << name;
    // The full image is exempt because its caller may still receive the downloaded picture; the
    // rule tested for it is only that no file is written.
    if (std::string(name) == "prefetch") {
      EXPECT_FALSE(kept) << "nothing was stored this time";
    }
  }
  // A download that begins after the invalidation stores its file as before.
  EXPECT_EQ(main.run(store->prefetch("p1", "a.png")), ImagePrefetchOutcome::cached);
  EXPECT_TRUE(store->isCachedOnDisk("p1", "a.png"));
}

// Decodes with the Qt codec, but each decode waits until the test releases it, so that a test
// can act while a load is between its disk read and its result.
class HeldCodec final : public platform::ImageCodec {
 public:
  std::shared_ptr<const platform::Image> decode(std::string_view bytes,
                                                int maxPixelSize) const override {
    {
      std::unique_lock lock(mutex_);
      // Raised under the lock before waiting, so the test can see that a decode has arrived while
      // it is still blocked.
      ++decoding_;
      // The flag is never reset: once released, later decodes pass straight through, and a release
      // that comes before the wait is not lost.
      released_.wait(lock, [&] { return released; });
    }
    // Decodes outside the lock, so that decoding() and other decodes are not held up by the work.
    return inner_.decode(bytes, maxPixelSize);
  }
  std::optional<std::string> encodeJpeg(const platform::Image& image, int width, int height,
                                        double quality) const override {
    return inner_.encodeJpeg(image, width, height, quality);
  }

  int decoding() const {
    std::lock_guard lock(mutex_);
    return decoding_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released = true;
    released_.notify_all();
  }

 private:
  platform::QtImageCodec inner_;
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  mutable int decoding_ = 0;
  bool released = false;
};

class ImageInvalidateRace : public ProductImageStoreTest {};

TEST_F(ImageInvalidateRace, ALoadCancelledWhileDecodingTheDiskFileKeepsNothingInMemory) {
  const auto p = product("p1", "a.png");
  ASSERT_EQ(main.run(store->prefetch("p1", "a.png")), ImagePrefetchOutcome::cached);
  *online = false;  // the old file on disk is the only source
  // Hides the fixture's codec on purpose: only `held` decodes with the gate, while the prefetch
  // above went through the ordinary store.
  auto codec = std::make_shared<HeldCodec>();
  auto held = ProductImageStore::create(main.executor(), access(), codec, support.path());

  auto racing = [&]() -> boost::asio::awaitable<ImagePtr> {
    auto load = engine::spawnTask(main.executor(), held->image(p));
    // The load has read the file and decodes it.
    while (codec->decoding() == 0) {
      // Gives the main executor a turn instead of blocking it, because the load itself needs that
      // executor to get as far as its decode.
      co_await boost::asio::post(main.executor(), boost::asio::use_awaitable);
    }
    // Invalidated before the release, so the decode completes for a load that is already
    // cancelled. Its picture must reach neither the caller nor the memory cache, which
    // invalidate() has just emptied.
    held->invalidate("p1");
    codec->release();
    co_return co_await load.join();
  };
  EXPECT_EQ(main.run(racing()), nullptr);
  held->waitForBackgroundWork();
  EXPECT_EQ(held->memoryImage(p), nullptr);
  EXPECT_EQ(held->memory().count(), 0u);
  EXPECT_FALSE(held->isCachedOnDisk("p1", "a.png"));
}

// An id of 300 characters and one of 130 Arabic letters (260 bytes) each outgrow a file name on
// their own; so do image paths that long.
const std::string kLongLatin(300, 'x');
// Counts letters, not bytes: U+0645 takes two bytes in UTF-8, so a name cut at an odd offset
// within these letters would split one.
std::string arabicLetters(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\u0645";
  return out;
}

class LongCacheNames : public ProductImageStoreTest {};

TEST_F(LongCacheNames, NamesFitAFileNameAndStayApartAndPerProduct) {
  const std::string arabic = arabicLetters(130);
  const std::string longPath = "images/" + std::string(280, 'p') + ".png";
  // The cases make the id too long, then the path, then both. The last one joins a path of 291
  // bytes to 260 bytes of Arabic, with an id of 260 bytes before it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kLongLatin, "a.png"}, {arabic, "a.png"}, {"p1", longPath}, {arabic, longPath + arabic}};
  for (const auto& [id, path] : cases) {
    const auto name = productImageFileName(id, path);
    // 255 bytes is the usual limit for one file name; size() counts bytes, which matters for the
    // Arabic ids.
    EXPECT_LE(name.size(), 255u) << id;
    EXPECT_TRUE(name.starts_with(productImageFilePrefix(id))) << id;
    // Cut at a character boundary: the name is still whole UTF-8 text that sanitising keeps,
    // apart from its "-" separators.
    std::string withoutSeparators = name;
    std::replace(withoutSeparators.begin(), withoutSeparators.end(), '-', '_');
    EXPECT_EQ(sanitizeFileName(withoutSeparators), withoutSeparators) << id;
  }
  EXPECT_LE(logoFileName(longPath).size(), 255u);
  // Short names are what they always were, so existing cache files are still found.
  EXPECT_EQ(productImageFileName("p1", "a.png").size(), std::string("p1-").size() + 12 +
                                                            std::string("-a_png-").size() + 12);

  // Ids (and paths) that agree in everything the cut keeps still differ.
  const std::string otherLatin = kLongLatin.substr(0, 299) + "y";
  // U+0646 is also two bytes long, so this id has the same length as the first and differs only in
  // its last letter, beyond what a shortened name can keep.
  const std::string otherArabic = arabicLetters(129) + "\u0646";
  for (const auto& [a, b] : {std::pair{kLongLatin, otherLatin}, {arabic, otherArabic}}) {
    EXPECT_NE(productImageFileName(a, "a.png"), productImageFileName(b, "a.png"));
    // The prefix must differ too, and not just the whole name, or the files of one product would
    // be taken for the other's.
    EXPECT_FALSE(productImageFileName(b, "a.png").starts_with(productImageFilePrefix(a)));
    EXPECT_NE(productImageFileName("p", a), productImageFileName("p", b));
    EXPECT_NE(logoFileName(a), logoFileName(b));
  }
}

TEST_F(LongCacheNames, LongNamesAreWrittenAndFoundAgain) {
  const std::string arabic = arabicLetters(130);
  for (const auto& id : {kLongLatin, arabic}) {
    // The server's record grows across the loop, so each id is measured from its own starting
    // count.
    const auto before = requestsTo(kImages);
    EXPECT_EQ(main.run(store->prefetch(id, "a.png")), ImagePrefetchOutcome::cached);
    EXPECT_TRUE(store->isCachedOnDisk(id, "a.png"));
    EXPECT_EQ(main.run(store->prefetch(id, "a.png")), ImagePrefetchOutcome::cached);
    EXPECT_EQ(requestsTo(kImages), before + 1) << "the second pass finds the file";
  }
  // A thumbnail load writes its file too, and a fresh store reads both offline.
  const auto other = product(kLongLatin.substr(0, 299) + "y", "a.png");
  // This id differs from kLongLatin only in its 300th character, which the shortened readable part
  // of the name cannot show.
  ASSERT_NE(main.run(store->image(other)), nullptr);
  store->waitForBackgroundWork();
  EXPECT_TRUE(store->isCachedOnDisk(other.productId, other.imagePath));
  *online = false;
  auto fresh = makeStore();
  for (const auto& id : {kLongLatin, arabic, other.productId}) {
    EXPECT_NE(main.run(fresh->image(product(id, "a.png"))), nullptr);
  }
  // Invalidating one long id leaves the other, which shares its first 299 characters.
  fresh->invalidate(kLongLatin);
  fresh->waitForBackgroundWork();
  EXPECT_FALSE(fresh->isCachedOnDisk(kLongLatin, "a.png"));
  EXPECT_TRUE(fresh->isCachedOnDisk(other.productId, "a.png"));
}

// URL handling removes "." segments and lets ".." swallow the segment before it: products/../image
// would become just image under api/commerce. "..." is an ordinary segment and stays as it is, and
// in "../x" encoding the slash is enough.
TEST(DotSegmentIds, DotIdsAreEncodedSoTheyAreNeverDotSegments) {
  const std::string base = "https://api.example.com/base/";
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {".", "%2E", "products"},   {"..", "%2E%2E", "products"}, {"...", "...", "products"},
      {"../x", "..%2Fx", "products"}, {".", "%2E", "payments"}, {"..", "%2E%2E", "payments"},
  };
  for (const auto& [id, segment, collection] : cases) {
    const auto url = collection == "products" ? productImageURL(base, id) : chequePhotoURL(base, id);
    const auto last = collection == "products" ? "/image" : "/check";
    EXPECT_EQ(url, "https://api.example.com/base/api/commerce/" + collection + "/" + segment + last)
        << id;
    // Read back as a server reads a path, the id is one segment of its own.
    auto parsed = boost::urls::parse_uri(url);
    ASSERT_TRUE(parsed) << url;
    std::vector<std::string> segments(parsed->segments().begin(), parsed->segments().end());
    // The six segments are base, api, commerce, the collection, the id and the last word. The id
    // is at index 4, and iterating the segments gives it decoded, so it equals the input again.
    ASSERT_EQ(segments.size(), 6u) << url;
    EXPECT_EQ(segments[4], id);
  }
}

TEST(ProductImageStoreCodec, HugeImageIsNoImageAndLargeImagesAreScaledDown) {
  platform::QtImageCodec codec;
  // A BMP header that promises 30000 x 30000 pixels: refused before any pixel is allocated.
  std::string huge = "BM";
  // Appends the low n bytes of v, lowest first, as BMP stores its numbers: put(30000, 4) adds 30
  // 75 00 00 in hex.
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) huge += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // A 14-byte file header and a 40-byte info header make up the 54 given as size and as pixel
  // offset. No pixels follow; the promised 900 million would need about 3.6 GB at four bytes each.
  put(54, 4), put(0, 4), put(54, 4), put(40, 4), put(30000, 4), put(30000, 4), put(1, 2),
      put(24, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  EXPECT_EQ(codec.decode(huge, 600), nullptr);
  EXPECT_EQ(codec.decode("not an image", 600), nullptr);

  std::vector<std::uint32_t> pixels(2000 * 1000, 0xFF336699);
  auto big = platform::QtImageCodec::fromArgb(2000, 1000, pixels.data());
  auto jpeg = codec.encodeJpeg(*big, 2000, 1000, 0.8);
  ASSERT_TRUE(jpeg);
  auto thumb = codec.decode(*jpeg, 600);
  ASSERT_NE(thumb, nullptr);
  // The longer side shrinks from 2000 to 600, a factor of 0.3, and the height follows from 1000 to
  // 300.
  EXPECT_EQ(thumb->width(), 600);
  EXPECT_EQ(thumb->height(), 300);
  auto same = codec.decode(*jpeg, 4096);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->width(), 2000);  // never enlarged
}

// An image without pixels whose byteCount() is whatever the test chooses; that number is what the
// memory cache charges for an entry.
struct FakeImage : platform::Image {
  explicit FakeImage(std::size_t bytes) : bytes(bytes) {}
  int width() const override { return 1; }
  int height() const override { return 1; }
  std::size_t byteCount() const override { return bytes; }
  std::size_t bytes;
};

TEST(ProductImageStoreMemory, EvictsLeastRecentlyUsedBeyondCountOrCost) {
  // Three entries of 10 bytes stay far below the cost limit of 1000, so only the count can cause
  // an eviction here.
  MemoryImageCache byCount(3, 1000);
  for (const auto* key : {"a", "b", "c"}) byCount.put(key, std::make_shared<FakeImage>(10));
  ASSERT_NE(byCount.get("a"), nullptr);  // "b" is now the oldest
  byCount.put("d", std::make_shared<FakeImage>(10));
  EXPECT_EQ(byCount.get("b"), nullptr);
  EXPECT_NE(byCount.get("a"), nullptr);
  EXPECT_EQ(byCount.count(), 3u);

  MemoryImageCache byCost(10, 100);
  byCost.put("a", std::make_shared<FakeImage>(60));
  byCost.put("b", std::make_shared<FakeImage>(0));  // costs at least 1
  EXPECT_EQ(byCost.totalCost(), 61u);
  byCost.put("c", std::make_shared<FakeImage>(50));
  // Adding 50 to 61 gives 111, over the limit of 100. Dropping the oldest entry, "a" with 60,
  // leaves 1 + 50 = 51, so "b" and "c" stay.
  EXPECT_EQ(byCost.get("a"), nullptr);
  EXPECT_EQ(byCost.totalCost(), 51u);
  byCost.put("huge", std::make_shared<FakeImage>(101));  // larger than the whole budget
  // 101 exceeds the budget even alone, so neither the new picture nor the older entries remain.
  EXPECT_EQ(byCost.count(), 0u);

  EXPECT_EQ(ProductImageStore::kMemoryCountLimit, 400u);
  EXPECT_EQ(ProductImageStore::kMemoryCostLimit, 209715200u);
}

}  // namespace
}  // namespace dz::services
