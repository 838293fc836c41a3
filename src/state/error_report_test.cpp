/*
 * Runs sendErrorReport against the fixture's test server: the recorder shows what arrived, faults
 * choose a failing answer, and the log shows what was noted on the device. send() passes the
 * shared context through a counting callback, so a test can also tell whether the coroutine got as
 * far as reading it.
 */
#include "state/error_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/endpoints.h"
#include "state/testing/upload_test_support.h"

namespace dz::state {
namespace {

using devserver::Fault;

const std::string kReports = "/api/apps/error-reports";

class ErrorReport : public ::testing::Test, public testing::UploadFixture {
 protected:
  // Needs a live server, since the address comes from it.
  std::string url() {
    model::PlatformEndpoints endpoints({server->baseUrl(), server->baseUrl()});
    return std::string(endpoints.errorReportsURL().buffer());
  }

  ErrorReportContext context{"—", 3, 1, appVersionText("1.4", std::nullopt), "Linux 6.1", "van-7"};
  int contextReads = 0;

  bool send(std::optional<std::string> message) {
    return main.run(sendErrorReport(access(), url(), std::move(message), [this] {
      ++contextReads;
      return context;
    }));
  }
};

TEST_F(ErrorReport, SendsTheReportWithItsFieldTypesAndAcceptsA2xx) {
  EXPECT_TRUE(send("download: HTTP 500\nupload: timed out"));

  const auto sent = server->recorder().matching(kReports);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer access-token-1");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  const auto report = nlohmann::json::parse(sent[0].body);
  const auto expected = nlohmann::json::parse(R"json({
    "app": "dazoru-commerce-ios",
    "kind": "sync_failure",
    "message": "download: HTTP 500\nupload: timed out",
    "context": {
      "last_sync": "—",
      "queue_count": 3,
      "dead_letter_count": 1,
      "app_version": "1.4 (?)",
      "os": "Linux 6.1",
      "device": "van-7"
    }
  })json");
  EXPECT_EQ(report, expected);
  // Comparing the parsed values treats 3 and 3.0 as equal, so the integer type is checked
  // separately.
  EXPECT_TRUE(report["context"]["queue_count"].is_number_integer());
  EXPECT_TRUE(report["context"]["last_sync"].is_string());
  EXPECT_EQ(sent[0].body, report.dump());  // compact JSON
}

TEST_F(ErrorReport, RejectedAndFailedSendsReportFalseWithALog) {
  const auto access = this->access();
  server->faults().set("error_report", Fault::unauthorizedJson, 1);
  EXPECT_FALSE(send("stuck"));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], "error-report rejected: HTTP 401");
  EXPECT_EQ(log.entries()[0].level, platform::LogLevel::error);

  server->faults().set("error_report", Fault::serverError, 1);
  EXPECT_FALSE(send("stuck"));
  EXPECT_EQ(log.messages().back(), "error-report rejected: HTTP 500");

  // send() can't be used once the server is gone, as it calls url(), so the address is fetched
  // first and the coroutine is run directly.
  const auto address = url();
  server.reset();  // the port now refuses connections
  EXPECT_FALSE(main.run(sendErrorReport(access, address, "stuck", [this] { return context; })));
  // Just the prefix is fixed; the rest is the text of the transport's error.
  EXPECT_TRUE(log.messages().back().starts_with("error-report send failed: "))
      << log.messages().back();
}

// Each case fails one condition while the others hold, which is why the backend is restored before
// the token is taken away. All three stop before the context is read, and none leaves a log line.
TEST_F(ErrorReport, NothingIsSentWithoutAMessageABackendOrAToken) {
  EXPECT_FALSE(send(std::nullopt));
  *backendConfigured = false;
  EXPECT_FALSE(send("stuck"));
  *backendConfigured = true;
  *signedIn = false;
  EXPECT_FALSE(send("stuck"));

  EXPECT_TRUE(server->recorder().matching(kReports).empty());
  EXPECT_EQ(contextReads, 0);
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(ErrorReport, AReportThatCannotBeEncodedIsNotSent) {
  // \xC3 opens a two-byte UTF-8 sequence that never gets its second byte, and \xFF occurs in no
  // UTF-8 text. One bad string is enough, in the message or in the context.
  EXPECT_FALSE(errorReportBody("bad \xC3", context));
  context.device = "\xFF";
  EXPECT_FALSE(errorReportBody("fine", context));

  EXPECT_FALSE(send("fine"));
  EXPECT_TRUE(server->recorder().matching(kReports).empty());
  // The single entry comes from send(); errorReportBody itself logs nothing.
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], "error-report not sent: the report cannot be encoded as JSON");
}

TEST(ErrorReportText, AppVersionMarksUnknownPartsWithAQuestionMark) {
  EXPECT_EQ(appVersionText("1.4", "57"), "1.4 (57)");
  EXPECT_EQ(appVersionText("1.4", std::nullopt), "1.4 (?)");
  EXPECT_EQ(appVersionText(std::nullopt, std::nullopt), "? (?)");
}

}  // namespace
}  // namespace dz::state
