/*
 * Checks the pending-photo store on real temporary directories: which files count as pending,
 * which ids are refused and what a missing directory yields. The last test covers the fake image
 * picker instead.
 */
#include "services/media/pending_photos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/image_picker.h"
#include "testing/temp_dir.h"

namespace dz::services {
namespace {

TEST(PendingPhotos, ListsOnlyLowerCaseJpgFilesAndRemovesByExactId) {
  dz::testing::TempDir base;
  ProductImagePendingStore store(base.path());
  for (const auto* id : {"p-1", "منتج ٢", "a.b"}) {
    auto file = store.fileURL(id);
    ASSERT_TRUE(file);
    std::ofstream(*file) << "jpeg";
  }
  // Each name misses the exact extension in its own way; ".jpg" counts as a name with no
  // extension, since its only dot is the leading one.
  for (const auto* other : {"x.JPG", "y.png", "z", ".jpg"}) {
    std::ofstream(store.directory() / other) << "other";
  }
  // Directory order is unspecified, so the ids are sorted before comparing.
  auto ids = store.pendingIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a.b", "p-1", "منتج ٢"}));

  store.remove("p-1");
  store.remove("p-1");  // already gone: ignored
  store.remove("");
  ids = store.pendingIds();
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(store.fileURL("p-1")->filename(), "p-1.jpg");
}

TEST(PendingPhotos, UnsafeIdsAreRefusedAndTouchNothingOutsideTheDirectory) {
  dz::testing::TempDir base;
  ProductImagePendingStore store(base.path());
  // This is the file "../outside" would reach if it were joined to the directory unchecked.
  std::ofstream(base.file("outside.jpg")) << "keep";
  // The explicit length 3 keeps the NUL and the "b"; built from the bare literal, the string would
  // end at "a".
  for (const std::string& id : std::vector<std::string>{"", ".", "..", "../outside", "a/b",
                                                        std::string("a\0b", 3)}) {
    EXPECT_FALSE(store.fileURL(id)) << id;
    store.remove(id);
  }
  EXPECT_TRUE(std::filesystem::exists(base.file("outside.jpg")));
  EXPECT_TRUE(store.pendingIds().empty());
}

TEST(PendingPhotos, MissingDirectoryReadsAsNoPendingPhotos) {
  // Directories cannot be created under /proc, so the store has to cope with one that never comes
  // to exist.
  ProductImagePendingStore store("/proc/no-such-place");
  EXPECT_TRUE(store.pendingIds().empty());
  store.remove("p1");
}

TEST(PendingPhotos, FakePickerAnswersEachRequestOnce) {
  platform::FakeImagePicker picker;
  // The counter shows that the callback ran exactly once, which the flag alone could not.
  int calls = 0;
  bool gotNothing = false;
  picker.capture([&](std::shared_ptr<const platform::Image> image) {
    ++calls;
    gotNothing = image == nullptr;
  });
  ASSERT_EQ(picker.pendingCount(), 1u);
  picker.answer(nullptr);  // the user cancelled
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(gotNothing);
  EXPECT_EQ(picker.pendingCount(), 0u);
}

}  // namespace
}  // namespace dz::services
