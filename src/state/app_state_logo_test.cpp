// The store logo follows the synced logo path, and stale answers are dropped; the product image
// refresh counts what is missing while offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "services/media/cache_files.h"
#include "services/media/image_file_names.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using testing::AppHarness;

class AppStateLogo : public ::testing::Test {
 protected:
  AppStateLogo() { state().sessionReady.set(true); }

  AppState& state() { return app.state(); }

  // Puts the logo of `path` into the logo store's disk cache, as an earlier download would.
  void cacheLogo(const std::string& path, const std::string& bytes) {
    const auto directory = state().commerceLogos->cacheDirectory();
    std::filesystem::create_directories(directory);
    services::writeCacheFile(directory / services::logoFileName(path), bytes);
  }

  // Runs the main executor for a moment of real time, so that fetches under way can finish.
  void settle() {
    for (int i = 0; i < 50; ++i) {
      app.poll();
      std::this_thread::sleep_for(2ms);
    }
  }

  AppHarness app;
};

TEST_F(AppStateLogo, FollowsTheSyncedPath) {
  cacheLogo("logos/a.png", "AAA");
  state().logoData.set("restored at launch");

  state().applyLogoPath("logos/a.png");
  // The first path after launch drops the restored logo, then fetches it again.
  EXPECT_FALSE(state().logoData->has_value());
  EXPECT_FALSE(app.preferences().contains("dazoruCommerce.tenant.logo"));
  ASSERT_TRUE(app.waitUntil([&] { return state().logoData.get() == "AAA"; }));
  EXPECT_EQ(state().loadedLogoPath, "logos/a.png");
  EXPECT_EQ(model::TenantSettings::currentLogo(), "AAA");

  // The same path again with the logo loaded fetches nothing and keeps the logo.
  std::filesystem::remove_all(state().commerceLogos->cacheDirectory());
  state().applyLogoPath("logos/a.png");
  settle();
  EXPECT_EQ(state().logoData.get(), "AAA");

  // An empty synced path leaves no logo.
  state().applyLogoPath("");
  settle();
  EXPECT_FALSE(state().logoData->has_value());
  EXPECT_FALSE(state().loadedLogoPath);
}

TEST_F(AppStateLogo, DropsAStaleAnswer) {
  cacheLogo("logos/a.png", "AAA");
  // Both fetches start only after the path has moved on to b, so a's answer is stale.
  state().applyLogoPath("logos/a.png");
  state().applyLogoPath("logos/b.png");
  settle();
  EXPECT_FALSE(state().logoData->has_value());
  EXPECT_FALSE(state().loadedLogoPath);

  cacheLogo("logos/c.png", "CCC");
  state().applyLogoPath("logos/a.png");
  state().applyLogoPath("logos/c.png");
  ASSERT_TRUE(app.waitUntil([&] { return state().logoData->has_value(); }));
  settle();
  EXPECT_EQ(state().logoData.get(), "CCC");
  EXPECT_EQ(state().loadedLogoPath, "logos/c.png");
}

TEST_F(AppStateLogo, WaitsForAReadySession) {
  cacheLogo("logos/a.png", "AAA");
  state().sessionReady.set(false);
  state().applyLogoPath("logos/a.png");
  settle();
  EXPECT_FALSE(state().logoData->has_value());
  state().sessionReady.set(true);
  state().refreshLogo("logos/a.png");
  ASSERT_TRUE(app.waitUntil([&] { return state().logoData.get() == "AAA"; }));
}

TEST_F(AppStateLogo, OfflineImageRefreshOnlyCounts) {
  state().reachable.set(false);
  const auto onDisk = state().productImages->diskPath("p-2", "img/2");
  std::filesystem::create_directories(onDisk.parent_path());
  services::writeCacheFile(onDisk, "jpeg");

  std::vector<store::SyncedProduct> products(3);
  products[0].id = "p-1";  // no image path: not a candidate
  products[1].id = "p-2";
  products[1].imagePath = "img/2";
  products[2].id = "p-3";
  products[2].imagePath = "img/3";
  state().syncedProducts.set(products);
  state().refreshProductImages(true);
  EXPECT_EQ(state().imageCacheTotal.get(), 2);
  EXPECT_EQ(state().imageCacheRemaining.get(), 1);
  EXPECT_EQ(state().lastImageRefs.size(), 3u);
}

}  // namespace
}  // namespace dz::state
