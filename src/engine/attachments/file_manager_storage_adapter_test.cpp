// Local attachment storage over the file system.
#include "engine/attachments/file_manager_storage_adapter.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/async/test_main_executor.h"
#include "engine/attachments/attachment_error.h"
#include "engine/attachments/testing/attachment_test_support.h"
#include "testing/temp_dir.h"

namespace dz::engine {
namespace {

namespace fs = std::filesystem;
using testing_support::bytesOf;

// Runs the adapter against a real temporary directory, with a test executor driving each awaitable
// to its end.
class AttachmentStorageTest : public ::testing::Test {
 protected:
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return main.run(std::move(task));
  }

  // Expects the task to fail with a DarireruAttachmentError and returns it, so that a test can
  // look at its kind and text.
  template <typename T>
  DarireruAttachmentError attachmentErrorOf(boost::asio::awaitable<T> task) {
    return testing_support::attachmentErrorOf(main, std::move(task));
  }

  std::string path(const std::string& name) const { return dir.file(name).string(); }

  // Reads back through the adapter, so a test that uses it covers readFile too.
  std::string text(const std::string& name) {
    Bytes data = run(storage.readFile(path(name)));
    return std::string(data.begin(), data.end());
  }

  // Members are destroyed in reverse order, so the directory outlasts the executor and the
  // adapter.
  dz::testing::TempDir dir;
  TestMainExecutor main;
  FileManagerStorageAdapter storage;
};

TEST_F(AttachmentStorageTest, SaveCreatesDirectoriesAndReplacesContents) {
  // Neither a nor a/b exists yet; the result is the number of bytes written.
  EXPECT_EQ(run(storage.saveFile(path("a/b/c.bin"), bytesOf("hello"))), 5);
  EXPECT_EQ(text("a/b/c.bin"), "hello");
  // The second text is shorter on purpose: had the file not been truncated, "hillo" would be read
  // back.
  EXPECT_EQ(run(storage.saveFile(path("a/b/c.bin"), bytesOf("hi"))), 2);
  EXPECT_EQ(text("a/b/c.bin"), "hi");
  EXPECT_EQ(run(storage.readFile(path("a/b/c.bin"), "image/png")), bytesOf("hi"));
}

TEST_F(AttachmentStorageTest, ReadingAMissingPathOrADirectoryFails) {
  const auto missing = attachmentErrorOf(storage.readFile(path("none")));
  EXPECT_EQ(missing.kind(), DarireruAttachmentError::Kind::fileNotFound);
  // The error carries the path exactly as the caller passed it.
  EXPECT_EQ(missing.text(), path("none"));

  run(storage.makeDir(path("folder")));
  const auto directory = attachmentErrorOf(storage.readFile(path("folder")));
  EXPECT_EQ(directory.kind(), DarireruAttachmentError::Kind::ioError);
  // The ioError keeps the file system's own exception for the caller to inspect.
  EXPECT_TRUE(directory.underlyingError());
}

TEST_F(AttachmentStorageTest, DeletingWhatIsMissingDoesNothingAndDirectoriesGoWithTheirFiles) {
  run(storage.deleteFile(path("none")));
  run(storage.rmDir(path("none")));

  // The file lies two levels down, so the rmDir below has to clear a directory that is not empty.
  run(storage.saveFile(path("d/x/f"), bytesOf("1")));
  EXPECT_TRUE(run(storage.fileExists(path("d"))));  // a directory counts
  run(storage.makeDir(path("d")));                  // already there: no error
  run(storage.rmDir(path("d")));
  EXPECT_FALSE(run(storage.fileExists(path("d"))));
  // Asks the file system directly, so the result does not rest on the adapter's own fileExists.
  EXPECT_FALSE(fs::exists(dir.file("d")));

  run(storage.saveFile(path("f"), bytesOf("1")));
  run(storage.deleteFile(path("f")));
  EXPECT_FALSE(run(storage.fileExists(path("f"))));
}

TEST_F(AttachmentStorageTest, CopyReplacesTheTargetAndRefusesAMissingSource) {
  const auto missing = attachmentErrorOf(storage.copyFile(path("none"), path("out/t")));
  EXPECT_EQ(missing.kind(), DarireruAttachmentError::Kind::fileNotFound);
  EXPECT_EQ(missing.text(), path("none"));
  // The missing source must be noticed before the target's parent directories are made.
  EXPECT_FALSE(fs::exists(dir.file("out")));

  run(storage.saveFile(path("s"), bytesOf("source")));
  // "old target" has 10 characters and "source" 6, so a leftover tail would show up in the
  // comparison.
  run(storage.saveFile(path("out/t"), bytesOf("old target")));
  run(storage.copyFile(path("s"), path("out/t")));
  EXPECT_EQ(text("out/t"), "source");
  // The source must survive, which tells a copy from a move.
  EXPECT_EQ(text("s"), "source");
}

TEST_F(AttachmentStorageTest, AFailedSaveIsTheFileSystemsError) {
  // "plain" is a regular file, so no directory can be created at or below it. The error arrives as
  // a bare filesystem_error because saveFile and makeDir, unlike readFile, do not wrap it.
  run(storage.saveFile(path("plain"), bytesOf("x")));
  // A file where a directory should be.
  EXPECT_THROW(run(storage.saveFile(path("plain/inner"), bytesOf("y"))),
               fs::filesystem_error);
  EXPECT_THROW(run(storage.makeDir(path("plain/sub"))), fs::filesystem_error);
}

}  // namespace
}  // namespace dz::engine
