// The product editor's photo: which picture the tile shows, its badge and spoken label, the
// pending photo read back when the editor opens, the library and file sources (cancel, a file
// that is not a picture, a picture), and the photo step of saving: a large picture encoded
// within the upload limit and queued as the product's pending file.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devserver/dev_server.h"
#include "platform/image_picker.h"
#include "platform/qt/qt_image_codec.h"
#include "services/media/jpeg_encoding.h"
#include "state/app_state.h"
#include "ui/catalog/product_editor_logic.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/catalog/testing/editor_test_support.h"
#include "ui/catalog/testing/fake_photo_file_picker.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

namespace fs = std::filesystem;
using testing::ScreenFixture;

// Walks the order of precedence. The first row has all three sources present and still shows the
// picked one; pending and not pending are then each tried with and without a stored path, so the
// path is seen to matter only when neither of the others exists.
TEST(ProductPhotoSection, TileShowsPickedThenPendingThenStoredThenThePlaceholder) {
  struct Case {
    bool picked, pending;
    const char* imagePath;
    PhotoTile shown;
  };
  const Case cases[] = {
      {true, true, "p.jpg", PhotoTile::picked},   {true, false, "", PhotoTile::picked},
      {false, true, "p.jpg", PhotoTile::pending}, {false, true, "", PhotoTile::pending},
      {false, false, "p.jpg", PhotoTile::stored}, {false, false, "", PhotoTile::placeholder},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(photoTileContent(c.picked, c.pending, c.imagePath), c.shown)
        << c.picked << c.pending << c.imagePath;
  }
}

// Runs the editor over a seeded app with both pickers replaced by fakes. A fake holds the request
// until the test answers it, so a test decides when a choice arrives and whether it is a cancel, a
// bad file or a picture.
class ProductPhotoSectionState : public ::testing::Test {
 protected:
  ProductPhotoSectionState() {
    fixture->context()->setImagePicker(library);
    editor.setContext(fixture->context());
    editor.setFilePicker(files);
  }
  state::AppState& app() { return fixture->app(); }
  std::vector<std::string> toasts() { return fixture->harness().toastTexts(); }

  // Declared before the editor because members are destroyed in reverse order: the context handed
  // to the editor outlives it.
  std::unique_ptr<ScreenFixture> fixture = ScreenFixture::make("seeded");
  std::shared_ptr<platform::FakeImagePicker> library =
      std::make_shared<platform::FakeImagePicker>();
  std::shared_ptr<testing::FakePhotoFilePicker> files =
      std::make_shared<testing::FakePhotoFilePicker>();
  ProductEditorModel editor;
  QTemporaryDir dir;
};

TEST_F(ProductPhotoSectionState, ANewProductShowsThePlaceholderAndAPendingPhotoShowsOnOpening) {
  editor.edit(store::SyncedProduct::newDraft(), true);
  EXPECT_EQ(editor.tileContent(), QStringLiteral("placeholder"));
  // The badge reads "Add" and the label "Add product photo"; once a photo exists, both change to
  // "Change".
  EXPECT_EQ(editor.badgeText(), QString::fromUtf8("إضافة"));
  EXPECT_EQ(editor.photoLabel(), QString::fromUtf8("إضافة صورة المنتج"));

  auto row = app().syncedProducts->front();
  // With the stored path emptied, only the pending file can fill the tile.
  row.imagePath = "";
  const auto jpeg = services::encodeProductImageForUpload(platform::QtImageCodec(),
                                                          *testing::pictureOf(64, 48));
  ASSERT_TRUE(jpeg);
  // The path comes from the app's own pending store, so the file lies where the editor looks. It
  // has to be written before edit(), which is when the pending photo is read back.
  const auto file = app().productImagePending.fileURL(row.id);
  ASSERT_TRUE(file);
  fs::create_directories(file->parent_path());
  std::ofstream(*file, std::ios::binary) << *jpeg;
  editor.edit(row, false);
  EXPECT_EQ(editor.tileContent(), QStringLiteral("pending"));
  // The size matches the 64 by 48 source, which shows that the tile holds the decoded file.
  EXPECT_EQ(editor.tileImage().size(), QSize(64, 48));
  EXPECT_EQ(editor.badgeText(), QString::fromUtf8("تغيير"));
  EXPECT_EQ(editor.photoLabel(), QString::fromUtf8("تغيير صورة المنتج"));
  // Reading a pending photo back does not count as an edit.
  EXPECT_FALSE(editor.hasUnsavedChanges());

  // A picked picture wins over the pending one until the editor closes.
  editor.setPickedImage(testing::pictureOf(10, 20));
  EXPECT_EQ(editor.tileContent(), QStringLiteral("picked"));
  EXPECT_EQ(editor.tileImage().size(), QSize(10, 20));
}

TEST_F(ProductPhotoSectionState, SourcesPickFromTheLibraryAndFilesAndRefuseWhatIsNotAPicture) {
  editor.edit(app().syncedProducts->front(), false);
  editor.openPhotoSources();
  EXPECT_TRUE(editor.showImageSourceMenu());
  editor.pickFromLibrary();
  EXPECT_FALSE(editor.showImageSourceMenu());
  ASSERT_EQ(library->pendingCount(), 1u);
  library->answer(nullptr);  // cancelled
  EXPECT_EQ(editor.pickedImage(), nullptr);
  editor.pickFromLibrary();
  // This 30 pixel wide pick is the starting point for the table of file choices below.
  library->answer(testing::pictureOf(30, 30));
  ASSERT_NE(editor.pickedImage(), nullptr);
  EXPECT_EQ(editor.pickedImage()->width(), 30);

  const fs::path base = dir.path().toStdString();
  const auto notAPicture = base / "order.pdf";
  std::ofstream(notAPicture) << "%PDF-1.4 not a picture";
  const auto picture = base / "photo.png";
  testing::writePicture(picture, 120, 80);
  struct Case {
    std::optional<fs::path> file;
    bool toast;
    int width;  // of the picked picture afterwards
  };
  // The rows share one editor and run in order. Width 30 is the library pick surviving the first
  // three rows; the last row replaces it with 120, so moving that row up would break the expected
  // widths of the others.
  const Case cases[] = {
      {std::nullopt, false, 30},          // cancelled: nothing changes
      {notAPicture, true, 30},            // not a picture: the toast, the pick stays
      {base / "missing.jpg", true, 30},   // unreadable
      {picture, false, 120},              // replaces the earlier pick
  };
  for (const auto& c : cases) {
    // Toasts pile up over the whole test, so each row compares the count with the one taken just
    // before it.
    const auto before = toasts().size();
    editor.importFromFiles();
    ASSERT_EQ(files->pendingCount(), 1u);
    files->answer(c.file);
    const auto after = toasts();
    EXPECT_EQ(after.size(), before + (c.toast ? 1 : 0));
    if (c.toast) {
      EXPECT_EQ(after.back(), "تعذّر قراءة الملف المختار");
    }
    EXPECT_EQ(editor.pickedImage()->width(), c.width);
  }
}

TEST_F(ProductPhotoSectionState, SavingALargePictureQueuesAJpegWithinTheLimitAndShowsItPending) {
  // The server refuses the upload, so the pending file stays to be looked at.
  fixture->server()->faults().set("product_image_upload", devserver::Fault::serverError);
  auto row = app().syncedProducts->front();
  editor.edit(row, false);
  editor.setPickedImage(testing::pictureOf(4000, 3000));
  editor.save();
  // save() finishes later, so the harness is run until the editor reports that it is done.
  ASSERT_TRUE(fixture->harness().waitUntil([&] { return !editor.saving(); }));
  // The pick is let go after the save, and the tile falls back to the pending file, as the
  // precedence order has it.
  EXPECT_EQ(editor.pickedImage(), nullptr);
  EXPECT_EQ(editor.tileContent(), QStringLiteral("pending"));

  const auto file = app().productImagePending.fileURL(row.id);
  // Must be a fatal assertion, because the lines below dereference the path and read the file.
  ASSERT_TRUE(file && fs::exists(*file));
  EXPECT_LE(fs::file_size(*file), services::kProductPhotoByteLimit);
  std::ifstream input(*file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(input)), {});
  const auto decoded = platform::QtImageCodec().decode(bytes, 8192);
  ASSERT_NE(decoded, nullptr);
  // The longer side is brought down from 4000 to 1600, and 3000 becomes 1200 by the same factor.
  // The ratio check on the next line then compares 1600 * 3 with 1200 * 4, both 4800.
  EXPECT_EQ(std::max(decoded->width(), decoded->height()), 1600);
  EXPECT_EQ(decoded->width() * 3, decoded->height() * 4);
}

}  // namespace
}  // namespace dz::ui
