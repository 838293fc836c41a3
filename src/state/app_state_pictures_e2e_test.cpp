// Product and cheque photos against the development server as the platform keeps them: a photo
// one device takes comes back to every device (a product's as its image path) and is served
// there byte for byte, also after the server restarts over the same data file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "devserver/dev_server.h"
#include "devserver/dev_server_web_login.h"
#include "devserver/van_product_rows.h"
#include "engine/http/http_session.h"
#include "services/media/product_image_store.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "testing/temp_dir.h"

namespace dz::state::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPhotoRep = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
constexpr const char* kPhotoRepPin = "2580";

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DevServerKeepsPictures : public ::testing::Test {
 protected:
  DevServerKeepsPictures() {
    startServer();
    devserver::putVanProductRows(server->data());
  }

  void startServer() {
    devserver::DevServerOptions options;
    options.databasePath = (dir.path() / "platform.sqlite").string();
    server.emplace(options);
  }

  // A device of the server's; its login page signs Sami in.
  AppHarness::Options deviceOptions() {
    AppHarness::Options options;
    options.platformBaseURL = server->baseUrl();
    options.webLogin = [this](const platform::WebLoginAnchor&) {
      return std::make_unique<devserver::DevServerWebLogin>(signingIn->main().executor(), http,
                                                            kPhotoRep);
    };
    return options;
  }

  // Starts the device, enrols and unlocks Sami, and waits for the catalogue.
  void signIn(AppHarness& device) {
    signingIn = &device;
    auto& state = device.state();
    device.run(state.start());
    device.run(state.enrollWorkspace("acme", kPhotoRepPin, {}));
    const auto unlocked = state.unlockRep(kPhotoRep, kPhotoRepPin);
    ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(unlocked.value));
    ASSERT_TRUE(device.waitUntil(
        [&] {
          for (const auto& row : state.syncedProducts.get()) {
            if (row.id == "p") return true;
          }
          return false;
        }));
  }

  // The image path the device's mirror holds for product "p" ("" when none).
  static std::string imagePathOfP(AppHarness& device) {
    for (const auto& row : device.state().syncedProducts.get()) {
      if (row.id == "p") return row.imagePath;
    }
    return {};
  }

  // The device's own copy of the picture at `path`, downloaded through its image store.
  static std::string downloaded(AppHarness& device, const std::string& path) {
    auto& images = *device.state().productImages;
    const auto outcome = device.run(images.prefetch("p", path));
    EXPECT_EQ(outcome, services::ImagePrefetchOutcome::cached);
    return fileBytes(images.diskPath("p", path));
  }

  // The cheque photo the server keeps for the payment, as another device's request reads it
  // ("" when it answers anything but 200).
  std::string chequePhotoOf(AppHarness& device, const std::string& paymentId) {
    engine::http::HttpRequest request;
    request.url = server->baseUrl() + "api/commerce/payments/" + paymentId + "/check";
    request.headers = {{"Authorization", "Bearer any-rep"}};
    const auto result = device.run(http->send(std::move(request)));
    return result.response.status == 200 ? result.body : std::string();
  }

  dz::testing::TempDir dir;
  std::optional<devserver::DevServer> server;
  AppHarness* signingIn = nullptr;
  std::shared_ptr<engine::http::HttpSession> http = engine::http::HttpSession::shared();
};

TEST_F(DevServerKeepsPictures, APhotoReachesEveryDeviceAndOutlivesARestart) {
  // Binary bytes, NULs included, as a JPEG encoder writes them.
  const std::string photo("\xFF\xD8\xFF\xE0\0\x10JFIF\0photo of p\xFF\xD9", 22);
  const std::string cheque("\xFF\xD8\xFF\xE0\0\x10JFIF\0cheque 12\xFF\xD9", 21);
  const std::string payment = "0193b0a4-5c6d-7e8f-9a0b-1c2d3e4f5a6b";
  std::string path;
  {
    AppHarness device(deviceOptions());
    ASSERT_NO_FATAL_FAILURE(signIn(device));
    EXPECT_EQ(imagePathOfP(device), "");
    device.state().queueProductImage(photo, "p");
    ASSERT_TRUE(device.waitUntil([&] { return !imagePathOfP(device).empty(); }))
        << "the product never got an image path";
    path = imagePathOfP(device);
    EXPECT_EQ(downloaded(device, path), photo);

    EXPECT_EQ(chequePhotoOf(device, payment), "");
    device.state().saveChequePhoto(cheque, payment);
    device.run(device.state().uploadChequePhoto(payment));
    EXPECT_EQ(chequePhotoOf(device, payment), cheque);
  }

  // The server goes and comes back over its file; another device signs in.
  server.reset();
  startServer();
  AppHarness other(deviceOptions());
  ASSERT_NO_FATAL_FAILURE(signIn(other));
  EXPECT_EQ(imagePathOfP(other), path);
  EXPECT_EQ(downloaded(other, path), photo);
  EXPECT_EQ(chequePhotoOf(other, payment), cheque);

  // A second photo replaces the first under a new path, so no device keeps showing the old one.
  const std::string second("\xFF\xD8second\xFF\xD9", 10);
  other.state().queueProductImage(second, "p");
  ASSERT_TRUE(other.waitUntil([&] { return imagePathOfP(other) != path; }));
  EXPECT_EQ(downloaded(other, imagePathOfP(other)), second);
}

}  // namespace
}  // namespace dz::state::testing
