// The attachment record: states, and reading a record from a row.
#include "engine/attachments/attachment.h"

#include <gtest/gtest.h>

#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;

// A row with every column, built from SQL expressions.
std::string rowSql(const std::string& state, const std::string& hasSynced,
                   const std::string& filename = "'a.jpg'", const std::string& timestamp = "5",
                   const std::string& optionals = "'/d/a.jpg' AS local_uri, 'image/jpeg' AS "
                                                  "media_type, 12 AS size, 'm' AS meta_data") {
  // The arguments are pasted in as SQL, not bound: a text brings its own quotes, as 'a.jpg' does,
  // and NULL makes the column null.
  return "SELECT 'a' AS id, " + filename + " AS filename, " + state + " AS state, " + timestamp +
         " AS timestamp, " + hasSynced + " AS has_synced, " + optionals;
}

class AttachmentRecordTest : public DatabaseTest {
 protected:
  // Sends the row through the real cursor: the SELECT consists of literals, so no table has to be
  // filled first.
  Attachment read(const std::string& sql) {
    return run(db->get(sql, &Attachment::fromCursor));
  }
  // Opened by a member initializer, which runs once the base fixture is constructed. GoogleTest
  // builds a new fixture for each test.
  std::shared_ptr<DarireruDatabaseImpl> db = open("record.db");
};

TEST(AttachmentRecord, StatesConvertFromTheirStoredNumbers) {
  EXPECT_EQ(attachmentStateFrom(0), AttachmentState::queuedDownload);
  EXPECT_EQ(attachmentStateFrom(1), AttachmentState::queuedUpload);
  EXPECT_EQ(attachmentStateFrom(2), AttachmentState::queuedDelete);
  EXPECT_EQ(attachmentStateFrom(3), AttachmentState::synced);
  EXPECT_EQ(attachmentStateFrom(4), AttachmentState::archived);
  // 5 and -1 lie just outside the valid numbers 0 to 4, so both ends of the range are checked. The
  // raw conversion answers with nullopt, the other one throws.
  for (std::int64_t bad : {5, -1}) {
    EXPECT_EQ(attachmentStateFromRaw(bad), std::nullopt);
    try {
      attachmentStateFrom(bad);
      // Reached only if nothing was thrown. ADD_FAILURE does not end the test, so the second value
      // is still tried.
      ADD_FAILURE() << bad << " converted";
    } catch (const AttachmentStateError& error) {
      EXPECT_EQ(error.value(), bad);
    }
  }
}

TEST_F(AttachmentRecordTest, ReadsEveryColumnByName) {
  // State 4 is archived and has_synced 1 is true; the timestamp 5, the size 12 and the texts come
  // from the defaults of rowSql.
  const Attachment a = read(rowSql("4", "1"));
  EXPECT_EQ(a, Attachment("a", "a.jpg", AttachmentState::archived, 5, true, "/d/a.jpg",
                          "image/jpeg", 12, "m"));
  // Columns in another order and extra columns are fine.
  const Attachment b = read(
      "SELECT 'x' AS extra, NULL AS meta_data, NULL AS size, NULL AS media_type, NULL AS "
      "local_uri, 0 AS has_synced, 9 AS timestamp, 3 AS state, 'b' AS filename, 'b1' AS id");
  // The null columns must equal the optional arguments left out here, so a null is read as absent
  // and not as an empty text or a zero size.
  EXPECT_EQ(b, Attachment("b1", "b", AttachmentState::synced, 9, false));
}

TEST_F(AttachmentRecordTest, HasSyncedIsTrueOnlyAboveZero) {
  // 7 rules out a comparison with exactly 1, and -1 rules out a plain test for non-zero.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"0", false}, {"1", true}, {"7", true}, {"-1", false}};
  for (const auto& [stored, expected] : cases) {
    EXPECT_EQ(read(rowSql("3", stored)).hasSynced(), expected) << stored;
  }
}

TEST_F(AttachmentRecordTest, TheFirstFailingReadDecidesTheError) {
  struct Case {
    std::string sql;
    std::string error;
  };
  // A row with two faults shows the order of the reads: with state 9 and a null timestamp, the
  // state is what gets reported. The row with the null filename has the valid state 1, so only the
  // filename can fail. The last row leaves out meta_data altogether, which is an error although a
  // null there is accepted.
  const std::vector<Case> cases = {
      {rowSql("5", "0"), "AttachmentStateError:invalidState:5"},
      {rowSql("-1", "0"), "AttachmentStateError:invalidState:-1"},
      {rowSql("1", "0", "NULL"), "SqlCursorError:nullValueFound:filename"},
      // state is read before timestamp.
      {rowSql("9", "0", "'a.jpg'", "NULL"), "AttachmentStateError:invalidState:9"},
      // An optional column must still be there.
      {rowSql("1", "0", "'a.jpg'", "5", "NULL AS local_uri, NULL AS media_type, NULL AS size"),
       "SqlCursorError:columnNotFound:meta_data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(db->get(c.sql, &Attachment::fromCursor)), c.error) << c.sql;
  }
}

}  // namespace
}  // namespace dz::engine
