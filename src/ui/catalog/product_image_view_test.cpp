// The product image view's loading: what it asks the image store for, when, and that a late
// picture never lands on a view that was given another product.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/qt/qt_image_codec.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/catalog/product_image_loader.h"

namespace dz::ui {
namespace {

namespace asio = boost::asio;

services::ImagePtr picture(std::uint32_t argb) {
  const std::uint32_t pixels[4] = {argb, argb, argb, argb};
  return platform::QtImageCodec::fromArgb(2, 2, pixels);
}

// A picture source whose loads wait until the test releases them, one gate per product id.
struct GatedSource {
  explicit GatedSource(asio::any_io_executor executor) : executor(std::move(executor)) {}

  ProductImageSource source() {
    ProductImageSource s;
    s.memory = [this](const model::Product& p) -> services::ImagePtr {
      ++memoryCalls;
      asked.emplace_back(p.productId, p.imagePath);
      const auto found = memory.find(p.productId);
      return found == memory.end() ? nullptr : found->second;
    };
    s.thumbnail = [this](model::Product p) {
      asked.emplace_back(p.productId, p.imagePath);
      return wait(p.productId, &thumbnailCalls);
    };
    s.full = [this](model::Product p) {
      asked.emplace_back(p.productId, p.imagePath);
      return wait(p.productId + "/full", &fullCalls);
    };
    return s;
  }

  asio::awaitable<services::ImagePtr> wait(std::string key, int* calls) {
    ++*calls;
    auto& gate = gates[key];
    if (!gate) {
      gate = std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
    }
    const auto keep = gate;
    co_await keep->async_wait(asio::as_tuple(asio::use_awaitable));
    co_return answers[key];
  }

  void release(const std::string& key, services::ImagePtr image) {
    answers[key] = std::move(image);
    if (auto& gate = gates[key]) gate->cancel();
  }

  asio::any_io_executor executor;
  std::map<std::string, services::ImagePtr> memory;
  std::map<std::string, services::ImagePtr> answers;
  std::map<std::string, std::shared_ptr<asio::steady_timer>> gates;
  // Every (productId, imagePath) the source was asked for, in order.
  std::vector<std::pair<std::string, std::string>> asked;
  int memoryCalls = 0;
  int thumbnailCalls = 0;
  int fullCalls = 0;
};

struct ProductImageView : ::testing::Test {
  ProductImageView() : context(harness.statePtr(), nullptr), source(harness.state().mainExecutor()) {
    loader.setImageSource(source.source());
  }
  void attach() { loader.setContext(&context); }
  // One event-loop turn: the loads the turn's changes asked for start, and what the app state
  // has ready runs.
  void turn() {
    QCoreApplication::processEvents();
    harness.poll();
  }

  state::testing::AppHarness harness;
  AppContext context;
  GatedSource source;
  ProductImageLoader loader;
};

TEST_F(ProductImageView, WithoutAnImagePathThePlaceholderShowsAndTheStoreIsNeverAsked) {
  loader.setProductId(QStringLiteral("p-1"));
  attach();
  turn();
  harness.state().imageCacheRemaining.set(3);
  turn();
  EXPECT_FALSE(loader.hasImage());
  EXPECT_EQ(source.memoryCalls + source.thumbnailCalls + source.fullCalls, 0);
}

TEST_F(ProductImageView, AMemoryCachedThumbnailShowsAtOnce) {
  source.memory["p-1"] = picture(0xff00ff00);
  loader.setProductId(QStringLiteral("p-1"));
  loader.setImagePath(QStringLiteral("img/p-1.jpg"));
  attach();
  EXPECT_TRUE(loader.hasImage());  // no executor turn needed
  EXPECT_EQ(source.thumbnailCalls, 0);
}

TEST_F(ProductImageView, ALateImageIsDroppedAfterTheCellWasReused) {
  attach();
  loader.setProductId(QStringLiteral("a"));
  loader.setImagePath(QStringLiteral("img/a.jpg"));
  turn();
  ASSERT_EQ(source.thumbnailCalls, 1);

  // The cell is reused for product b before a's picture arrives.
  loader.setProductId(QStringLiteral("b"));
  loader.setImagePath(QStringLiteral("img/b.jpg"));
  turn();
  source.release("a", picture(0xffff0000));
  turn();
  EXPECT_FALSE(loader.hasImage()) << "a's picture landed on b's cell";

  source.release("b", picture(0xff0000ff));
  turn();
  ASSERT_TRUE(loader.hasImage());
  EXPECT_EQ(loader.image().pixel(0, 0), 0xff0000ffu);
}

TEST_F(ProductImageView, FullResolutionReloadsWithThePlaceholderMeanwhile) {
  source.memory["p"] = picture(0xff00ff00);
  loader.setProductId(QStringLiteral("p"));
  loader.setImagePath(QStringLiteral("img/p.jpg"));
  attach();
  ASSERT_TRUE(loader.hasImage());
  loader.setFullResolution(true);
  EXPECT_FALSE(loader.hasImage());
  turn();
  EXPECT_EQ(source.fullCalls, 1);
  source.release("p/full", picture(0xff123456));
  turn();
  ASSERT_TRUE(loader.hasImage());
  EXPECT_EQ(loader.image().pixel(0, 0), 0xff123456u);
}

TEST_F(ProductImageView, PreCachingProgressRetriesAThumbnailThatHasNoneYet) {
  loader.setProductId(QStringLiteral("p"));
  loader.setImagePath(QStringLiteral("img/p.jpg"));
  attach();
  source.release("p", nullptr);  // the first load finds nothing
  turn();
  EXPECT_FALSE(loader.hasImage());
  source.gates.clear();

  source.memory["p"] = picture(0xff00ff00);  // pre-caching got it meanwhile
  harness.state().imageCacheRemaining.set(5);
  EXPECT_TRUE(loader.hasImage());

  // A view of the full picture does not react to the counter.
  ProductImageLoader full;
  full.setImageSource(source.source());
  full.setProductId(QStringLiteral("q"));
  full.setImagePath(QStringLiteral("img/q.jpg"));
  full.setFullResolution(true);
  full.setContext(&context);
  turn();
  const int before = source.memoryCalls + source.thumbnailCalls;
  harness.state().imageCacheRemaining.set(4);
  turn();
  EXPECT_EQ(source.memoryCalls + source.thumbnailCalls, before + 0) << "only p's loader may ask";
  EXPECT_FALSE(full.hasImage());
}

// A host gives the id and the image path through two bindings that land one after the other
// (a reused cell, a card whose path follows its id through its own model), in either order, or
// empties both as its product goes. No load ever pairs one product's id with another's path,
// and the picture that lands is the new product's.
TEST_F(ProductImageView, ImageLoadPairing) {
  struct Product {
    const char* id;
    const char* path;  // "" for a product without a picture
  };
  const Product a{"prd-0092", "img/prd-0092.jpg"}, b{"prd-0093", ""}, c{"prd-0094", "img/c.jpg"};
  const std::set<std::pair<std::string, std::string>> real{
      {a.id, a.path}, {b.id, b.path}, {c.id, c.path}};
  const struct {
    const char* name;
    bool pathFirst;
    std::vector<Product> shown;  // what the cell shows, one after the other
  } cases[] = {
      {"id first", false, {a, b, c, a, c}},
      {"path first", true, {a, b, c, a, c}},
      {"torn down", false, {a, {"", ""}, c, {"", ""}}},
  };
  attach();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Product& p : c.shown) {
      if (c.pathFirst) loader.setImagePath(QString::fromLatin1(p.path));
      loader.setProductId(QString::fromLatin1(p.id));
      if (!c.pathFirst) loader.setImagePath(QString::fromLatin1(p.path));
      EXPECT_FALSE(loader.hasImage()) << "a picture of before stayed on " << p.id;
      turn();
    }
    for (const auto& [id, path] : source.asked) {
      EXPECT_TRUE(real.contains({id, path})) << "asked for " << id << " with " << path;
    }
    source.asked.clear();
  }
  // The last product's picture lands; nothing of the others does.
  source.release(a.id, picture(0xffff0000));
  turn();
  EXPECT_FALSE(loader.hasImage());
  loader.setProductId(QString::fromLatin1(c.id));
  loader.setImagePath(QString::fromLatin1(c.path));
  turn();
  source.release(c.id, picture(0xff0000ff));
  turn();
  ASSERT_TRUE(loader.hasImage());
  EXPECT_EQ(loader.image().pixel(0, 0), 0xff0000ffu);
}

}  // namespace
}  // namespace dz::ui
