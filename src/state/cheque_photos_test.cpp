/*
 * Tests the cheque photos against a local test server, from the bytes of one upload body to a pass
 * over all waiting files. The fixture ties a ChequePhotos object to the server, the main executor,
 * the log and a support directory; a test runs a coroutine or joins a task and then looks at the
 * requests received, the files left and the messages logged. Faults must be set before the upload
 * they are meant to hit.
 */
#include "state/cheque_photos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/media/cache_files.h"
#include "state/photo_upload.h"
#include "state/testing/upload_test_support.h"

namespace dz::state {
namespace {

namespace fs = std::filesystem;
using devserver::Fault;

const std::string kPayment = "0193b0a4-5c6d-7e8f-9a0b-1c2d3e4f5a6b";
const std::string kPayments = "/api/commerce/payments/";

class ChequeFixture : public ::testing::Test, public testing::UploadFixture {
 protected:
  // The initialiser uses members of UploadFixture, which works because base classes are
  // constructed before this class's own members.
  std::shared_ptr<ChequePhotos> cheques =
      ChequePhotos::create(main.executor(), access(), support.path());

  // Asking before any save is fine: chequesDirectory creates the directory when it is missing, and
  // the answer is then false.
  bool hasPhoto(const std::string& id) {
    return fs::exists(cheques->chequesDirectory() / (id + ".jpg"));
  }
};

using ChequeUpload = ChequeFixture;
using ChequeResume = ChequeFixture;

TEST(ChequeUploadBody, MatchesTheGoldenBytesForChequesAndProducts) {
  const std::string boundary = "Boundary-0193b0a4-5c6d-7e8f-9a0b-1c2d3e4f5a6b";
  // The length is given because the data holds a zero byte, where a plain C string would end. It
  // also holds a line break followed by two dashes, which looks like the start of a boundary line
  // and must still be copied unchanged.
  const std::string jpeg("\xFF\xD8\xFF\x00\r\n--\xFF\xD9", 10);
  const std::string golden =
      "--Boundary-0193b0a4-5c6d-7e8f-9a0b-1c2d3e4f5a6b\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"cheque-p1.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n"
      "\r\n" +
      jpeg +
      "\r\n"
      "--Boundary-0193b0a4-5c6d-7e8f-9a0b-1c2d3e4f5a6b--\r\n";
  const auto body = multipartPhotoBody(boundary, "cheque-p1.jpg", jpeg);
  EXPECT_EQ(body, golden);

  // The part head reaches the id after 62 bytes for a cheque and 63 for a product.
  const auto head = body.find("Content-Disposition");
  // The head takes 55 bytes up to and including the quote that opens the filename; "cheque-" adds
  // 7 and "product-" adds 8.
  EXPECT_EQ(body.find("p1.jpg", head) - head, 62u);
  const auto product = multipartPhotoBody(boundary, "product-p1.jpg", jpeg);
  // The offset found in the first body also fits this one, since both begin with the same boundary
  // line.
  EXPECT_EQ(product.find("p1.jpg", head) - head, 63u);
}

TEST(ChequeUploadBody, SafeIdsAndOneSegmentURLs) {
  for (const char* id : {"p1", "0193b0a4-5c6d-7e8f-9a0b-1c2d3e4f5a6b", "A_b-9"}) {
    EXPECT_TRUE(isSafeUploadId(id)) << id;
  }
  for (const std::string& id : std::vector<std::string>{"", ".", "..", "a/b", "a b", "a\"b",
                                                        "a.b", "a\r\nb", "شيك",
                                                        std::string("a\0b", 3)}) {
    // The last id is three bytes with a zero in the middle, so the check has to read the whole
    // string and not stop after the "a".
    EXPECT_FALSE(isSafeUploadId(id)) << id;
  }
  // The URL builder escapes where the id check refuses: the slash becomes %2F and the space %20,
  // so the id stays a single path segment.
  EXPECT_EQ(services::chequePhotoURL("https://api.example.com", "a/b c"),
            "https://api.example.com/api/commerce/payments/a%2Fb%20c/check");
  // A path in the base URL is kept, and its closing slash does not lead to a double one.
  EXPECT_EQ(services::chequePhotoURL("https://api.example.com/base/", "p1"),
            "https://api.example.com/base/api/commerce/payments/p1/check");
  const auto boundary = makeMultipartBoundary();
  // "Boundary-" has 9 characters and a UUID 36, which makes 45. Within the UUID the version digit
  // comes after 8 + 1 + 4 + 1 = 14 characters.
  ASSERT_EQ(boundary.size(), 45u);
  EXPECT_TRUE(boundary.starts_with("Boundary-"));
  EXPECT_EQ(boundary[9 + 14], '7');  // a version 7 UUID
  EXPECT_NE(makeMultipartBoundary(), boundary);
}

TEST_F(ChequeUpload, TwoHundredSendsTheFileAsMultipartAndDeletesIt) {
  const std::string jpeg("\xFF\xD8 cheque \xFF\xD9", 12);
  cheques->saveChequePhoto(jpeg, kPayment);
  ASSERT_TRUE(hasPhoto(kPayment));

  main.run(cheques->uploadChequePhoto(kPayment));

  const auto sent = requestsTo(kPayments);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].target, kPayments + kPayment + "/check");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer access-token-1");
  // The boundary differs from one upload to the next, so the expected body is built with the one
  // found in the request.
  const auto boundary = boundaryOf(sent[0]);
  ASSERT_TRUE(boundary.starts_with("Boundary-"));
  EXPECT_EQ(sent[0].body, multipartPhotoBody(boundary, "cheque-" + kPayment + ".jpg", jpeg));
  EXPECT_FALSE(hasPhoto(kPayment));
  EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

TEST_F(ChequeUpload, FailedAnswersKeepTheFileAndLog) {
  struct Case {
    std::optional<Fault> fault;
    std::string logged;
  };
  for (const auto& c : std::vector<Case>{{Fault::notFound, "cheque upload HTTP 404"},
                                         {Fault::serverError, "cheque upload HTTP 500"},
                                         {Fault::unauthorizedJson, "cheque upload HTTP 401"}}) {
    // The fault is used up by one request, so each case sets its own.
    server->faults().set("cheque_upload", *c.fault, 1);
    cheques->saveChequePhoto("jpeg", kPayment);
    main.run(cheques->uploadChequePhoto(kPayment));
    EXPECT_TRUE(hasPhoto(kPayment)) << c.logged;
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back(), c.logged);
    EXPECT_EQ(log.entries().back().level, platform::LogLevel::error);
  }
  // Three cases, three requests: a failed answer is not followed by another try within the same
  // upload.
  EXPECT_EQ(requestsTo(kPayments).size(), 3u);

  server.reset();  // the port now refuses connections
  main.run(cheques->uploadChequePhoto(kPayment));
  EXPECT_TRUE(hasPhoto(kPayment));
  EXPECT_TRUE(log.messages().back().starts_with("cheque upload failed (will retry): "))
      << log.messages().back();
}

TEST_F(ChequeUpload, NoBackendNoTokenOrNoFileSendsNothingSilently) {
  // The photo is there for the first two uploads, so only the missing backend or token can hold
  // them back. Each flag is restored before the next step to keep the causes apart.
  cheques->saveChequePhoto("jpeg", kPayment);
  *backendConfigured = false;
  main.run(cheques->uploadChequePhoto(kPayment));
  *backendConfigured = true;
  *signedIn = false;
  main.run(cheques->uploadChequePhoto(kPayment));
  *signedIn = true;
  main.run(cheques->uploadChequePhoto("0193b0a4-0000-7000-8000-000000000000"));  // no file

  EXPECT_TRUE(requestsTo(kPayments).empty());
  EXPECT_TRUE(hasPhoto(kPayment));
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(ChequeUpload, UnsafePaymentIdsNeverBecomeFilesOrRequests) {
  // This is the file that "../outside" would reach from the cheques directory; without the id
  // check it would be overwritten and then deleted.
  std::ofstream(support.file("outside.jpg")) << "keep";
  for (const std::string id : {"../outside", "a b", "a\"b", "x.y", ""}) {
    cheques->saveChequePhoto("jpeg", id);
    cheques->deleteChequePhoto(id);
    main.run(cheques->uploadChequePhoto(id));
  }
  EXPECT_TRUE(fs::exists(support.file("outside.jpg")));
  EXPECT_TRUE(cheques->pendingChequeFiles().empty());
  EXPECT_TRUE(requestsTo(kPayments).empty());
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages().front(), "cheque photo skipped: payment id is not a safe file name");
}

TEST_F(ChequeUpload, DeleteRemovesOnlyThatPaymentsPhoto) {
  cheques->saveChequePhoto("one", "p1");
  cheques->saveChequePhoto("two", "p2");
  cheques->saveChequePhoto("one again", "p1");  // replaces
  EXPECT_EQ(services::readCacheFile(cheques->chequesDirectory() / "p1.jpg"), "one again");
  cheques->deleteChequePhoto("p1");
  cheques->deleteChequePhoto("p1");  // already gone: ignored
  EXPECT_FALSE(hasPhoto("p1"));
  EXPECT_TRUE(hasPhoto("p2"));
}

TEST_F(ChequeResume, UploadsOnlyLowerCaseJpgFiles) {
  const auto directory = cheques->chequesDirectory();
  // Written directly, because saveChequePhoto can only make names that end in ".jpg".
  std::ofstream(directory / "p1.jpg") << "jpeg";
  std::ofstream(directory / "p2.JPG") << "jpeg";
  std::ofstream(directory / "p3.png") << "png";

  auto task = cheques->retryPendingChequeUploads();
  ASSERT_TRUE(task);
  // The call above only starts the task, so the checks have to wait until it has been joined.
  main.run(task->join());

  const auto sent = requestsTo(kPayments);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, kPayments + "p1/check");
  EXPECT_FALSE(fs::exists(directory / "p1.jpg"));
  EXPECT_TRUE(fs::exists(directory / "p2.JPG"));
  EXPECT_TRUE(fs::exists(directory / "p3.png"));
}

TEST_F(ChequeResume, OneFailureDoesNotStopTheOthersAndNothingWaitingStartsNoTask) {
  EXPECT_FALSE(cheques->retryPendingChequeUploads());

  for (const char* id : {"p1", "p2", "p3"}) cheques->saveChequePhoto("jpeg", id);
  server->faults().set("cheque_upload", Fault::serverError, 1);
  auto task = cheques->retryPendingChequeUploads();
  ASSERT_TRUE(task);
  main.run(task->join());

  EXPECT_EQ(requestsTo(kPayments).size(), 3u);
  // Which photo meets the fault depends on the listing order, so the test counts the files left
  // and names none.
  EXPECT_EQ(cheques->pendingChequeFiles().size(), 1u);  // the one answered 500 waits

  // The fault is spent by now, so this pass sends the remaining photo and leaves the directory
  // empty.
  task = cheques->retryPendingChequeUploads();
  ASSERT_TRUE(task);
  main.run(task->join());
  EXPECT_TRUE(cheques->pendingChequeFiles().empty());
}

}  // namespace
}  // namespace dz::state
