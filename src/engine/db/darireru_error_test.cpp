/*
 * Pins the exact display texts of both error cases, including which separators appear when parts
 * are missing. Applications show or log these strings, so a change of wording or order should fail
 * here.
 */
#include "engine/db/darireru_error.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace dz::engine {
namespace {

TEST(DarireruError, OperationFailedDisplaysMessageAndUnderlyingError) {
  auto underlying = std::make_exception_ptr(std::runtime_error("disk full"));
  struct Case {
    std::optional<std::string> message;
    std::exception_ptr underlying;
    const char* expected;
  };
  // Covers the four combinations of message and underlying error. A null pointer counts as absent,
  // so a message alone gets no trailing ": ".
  const Case cases[] = {
      {std::nullopt, nullptr, "An unknown error occurred."},
      {std::nullopt, underlying, "disk full"},
      {"Attempted to use closed Darireru database", nullptr,
       "Attempted to use closed Darireru database"},
      {"Could not determine watched query tables", underlying,
       "Could not determine watched query tables: disk full"},
  };
  for (const auto& c : cases) {
    DarireruError error = DarireruError::operationFailed(c.message, c.underlying);
    EXPECT_STREQ(error.what(), c.expected);
    EXPECT_TRUE(error.isOperationFailed());
  }
}

TEST(DarireruError, UnderlyingDarireruErrorIsDescribedByItsOwnText) {
  // The inner error has neither part, so its own fallback text is what the outer error appends.
  auto inner = std::make_exception_ptr(DarireruError::operationFailed(std::nullopt));
  EXPECT_STREQ(DarireruError::operationFailed("outer", inner).what(),
               "outer: An unknown error occurred.");
}

TEST(DarireruError, SqliteErrorDisplaysPresentPartsInOrder) {
  // With the offset unset, the message follows the errorString directly, and the SQL comes last.
  DarireruError::SqliteError constraint;
  constraint.extendedResultCode = 19;
  constraint.errorString = "constraint failed";
  constraint.message = "UNIQUE constraint failed: t.id";
  constraint.sql = "INSERT INTO t VALUES (1)";
  EXPECT_STREQ(DarireruError::sqliteError(constraint).what(),
               "SQLite failure (code 19): constraint failed, UNIQUE constraint failed: t.id "
               "for SQL: INSERT INTO t VALUES (1)");

  // The code is the one part that is always printed.
  DarireruError::SqliteError bare;
  bare.extendedResultCode = 14;
  EXPECT_STREQ(DarireruError::sqliteError(bare).what(), "SQLite failure (code 14)");

  // The offset belongs after the errorString and is printed without a comma.
  DarireruError::SqliteError withOffset;
  withOffset.extendedResultCode = 1;
  withOffset.offset = 7;
  withOffset.errorString = "SQL logic error";
  EXPECT_STREQ(DarireruError::sqliteError(withOffset).what(),
               "SQLite failure (code 1): SQL logic error at offset 7");

  // Without an errorString there is no colon: the message follows the code after a comma.
  DarireruError::SqliteError openFailure;
  openFailure.extendedResultCode = 14;
  openFailure.message = "Could not open database /nowhere/x.sqlite";
  DarireruError error = DarireruError::sqliteError(openFailure);
  EXPECT_STREQ(error.what(), "SQLite failure (code 14), Could not open database /nowhere/x.sqlite");
  EXPECT_TRUE(error.isSqliteError());
  EXPECT_EQ(error.asSqliteError().extendedResultCode, 14);
}

}  // namespace
}  // namespace dz::engine
