/*
 * Checks how the store remembers upload attempts between runs, in rows of the _meta table judged
 * against the ks_crud queue. One group covers the failure count of the queue's front entry, kept
 * as "head:count"; another covers the body built for an upload, which is tied to a mark of the
 * queue taken beforehand. The last test follows the attempted-through mark into isPendingCreate.
 * Test data goes in through ordinary table writes, which queue entries themselves, so the expected
 * ids are read back from ks_crud.
 */
#include "store/upload_head.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/pending_create.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UploadHeadFailure : public ::testing::Test {
 protected:
  // Runs one failure through a write transaction of its own and returns the new count, so
  // consecutive calls build on what the previous one committed.
  std::int64_t record(std::int64_t head) {
    return db.write([&](engine::Transaction& tx) { return recordUploadHeadFailure(tx, head); });
  }
  // Returns a list rather than one text, so a leftover second row for the key would fail the
  // ElementsAre checks as well.
  std::vector<std::string> stored() {
    return db.texts("SELECT value FROM _meta WHERE key = 'upload_head_failure'");
  }

  test::StoreDatabase db;
};

// The head part is compared as text and the count part is read as a number. "17:03" and "17:+3"
// therefore both continue to 4, while "017:3" does not match head 17 and starts at 1. Blanks or
// trailing characters in the count also restart it.
TEST_F(UploadHeadFailure, NextCountFollowsOnlyAWellFormedCountOfTheSameHead) {
  struct Case {
    std::optional<std::string> stored;
    std::int64_t head;
    std::int64_t next;
  };
  const Case cases[] = {
      {std::nullopt, 17, 1},
      {"17:3", 17, 4},
      {"17:3", 18, 1},
      {"17:03", 17, 4},
      {"17:+3", 17, 4},
      {"-5:2", -5, 3},
      {"17:", 17, 1},
      {"17:x", 17, 1},
      {"17:3x", 17, 1},
      {"17: 3", 17, 1},
      {"17:3:4", 17, 1},
      {"017:3", 17, 1},
      {"17", 17, 1},
      {"", 17, 1},
      {":3", 17, 1},
      // A count cannot be negative, and one that cannot go higher starts again.
      {"17:-3", 17, 1},
      {"17:-0", 17, 1},
      {"17:9223372036854775806", 17, 9223372036854775807},
      {"17:9223372036854775807", 17, 1},
      {"17:99999999999999999999", 17, 1},
  };
  for (const Case& c : cases) {
    // The fallback text keeps the absent value apart from the empty string in a failure message.
    EXPECT_EQ(nextUploadHeadFailureCount(c.stored, c.head), c.next)
        << c.stored.value_or("(none)") << " head " << c.head;
  }
}

TEST_F(UploadHeadFailure, CountsConsecutiveFailuresOfOneHeadAndRestartsForAnother) {
  db.exec("INSERT INTO _meta (id, key, value) VALUES ('m1', 'upload_head_failure', '17:3')");
  // The seeded "17:3" belongs to head 17, so the count goes 3 to 4 to 5; head 18 then starts at 1
  // and takes over the single row.
  EXPECT_EQ(record(17), 4);
  EXPECT_THAT(stored(), ElementsAre("17:4"));
  EXPECT_EQ(record(17), 5);
  EXPECT_EQ(record(18), 1);
  EXPECT_THAT(stored(), ElementsAre("18:1"));
  // The seeded row's id "m1" has two characters. One row with a 36-character id shows that
  // recording left a row with a generated id in its place.
  EXPECT_EQ(db.count("_meta", "key = 'upload_head_failure' AND length(id) = 36"), 1);

  db.read([](engine::ConnectionContext& writer) { clearUploadHeadFailure(writer); });
  EXPECT_THAT(stored(), IsEmpty());
  // Without the clear before it, this would continue "18:1" and return 2.
  EXPECT_EQ(record(18), 1);
}

TEST_F(UploadHeadFailure, AMalformedStoredValueCountsAsTheFirstFailure) {
  for (const char* value : {"17:", "17:x", "017:3", "17"}) {
    // Removes the row that the previous round's record() wrote, so the seeded value is the one
    // being read.
    db.exec("DELETE FROM _meta");
    db.exec("INSERT INTO _meta (id, key, value) VALUES ('m1', 'upload_head_failure', '" +
            std::string(value) + "')");
    EXPECT_EQ(record(17), 1) << value;
    EXPECT_THAT(stored(), ElementsAre("17:1")) << value;
  }
}

// The body handed to an upload is kept only when nothing was queued or removed since it was
// built, and is given back only for its own transaction.
TEST_F(UploadHeadFailure, AnAttemptedUploadsBodyIsKeptOnlyOverTheQueueItWasBuiltFrom) {
  db.cache("inv-1", "p", "van", 1);
  // Only one entry is queued here, so the smallest id is that entry's id; the mark below is
  // expected to hold the count 1 and this id.
  const auto first = std::stoll(db.text("SELECT min(id) FROM ks_crud"));
  const auto mark = db.read([](engine::ConnectionContext& c) { return uploadQueueMark(c); });
  EXPECT_EQ(mark, (UploadQueueMark{1, first}));
  // Offers a body for the transaction that spans just the first entry, and returns whether it was
  // kept for the given mark.
  const auto keep = [&](const UploadQueueMark& at) {
    return db.write([&](engine::Transaction& tx) {
      return recordAttemptedUpload(tx, {first, first, "body-1"}, at);
    });
  };
  const auto kept = [&](std::int64_t from, std::int64_t to) {
    return db.read([&](engine::ConnectionContext& c) { return attemptedUploadBody(c, from, to); });
  };

  // Queues a second entry after the mark was taken, so the mark no longer describes the queue.
  db.cache("inv-2", "p", "van", 2);
  EXPECT_FALSE(keep(mark)) << "a write queued while the body was built";
  EXPECT_EQ(kept(first, first), std::nullopt);
  // A refused body must not advance the attempted-through mark either; both are left unwritten.
  EXPECT_THAT(db.texts("SELECT value FROM _meta WHERE key = 'upload_attempted_through'"),
              IsEmpty());
  // Takes the later entry out again. The mark then compares equal to the first one, so it reflects
  // what is queued now, not what passed through in between.
  db.exec("DELETE FROM ks_crud WHERE id > " + std::to_string(first));
  const auto purged = db.read([](engine::ConnectionContext& c) { return uploadQueueMark(c); });
  EXPECT_EQ(purged, mark) << "the queue as it was";

  EXPECT_TRUE(keep(purged));
  EXPECT_EQ(kept(first, first), "body-1");
  EXPECT_EQ(kept(first, first + 1), std::nullopt) << "another transaction's body";
  // Keeping the body also records the transaction's last entry id as attempted.
  EXPECT_THAT(db.texts("SELECT value FROM _meta WHERE key = 'upload_attempted_through'"),
              ElementsAre(std::to_string(first)));
  db.read([](engine::ConnectionContext& writer) { clearAttemptedUpload(writer); });
  EXPECT_EQ(kept(first, first), std::nullopt);
}

TEST_F(UploadHeadFailure, TheHeadIsTheOldestQueuedEntry) {
  const auto head = [&] {
    return db.read([](engine::ConnectionContext& context) { return uploadQueueHeadId(context); });
  };
  EXPECT_EQ(head(), std::nullopt);
  db.cache("inv-1", "p", "van", 1);
  db.cache("inv-2", "p", "van", 2);
  const auto first = std::stoll(db.text("SELECT min(id) FROM ks_crud"));
  EXPECT_EQ(head(), first);
  db.exec("DELETE FROM ks_crud WHERE id = " + std::to_string(first));
  // Relies on the two cache writes having queued one entry apiece with consecutive ids.
  EXPECT_EQ(head(), first + 1);
}

}  // namespace
}  // namespace dz::store

namespace dz::store {
namespace {

// A create handed to an upload may already be on the platform: from then on it no longer counts
// as pending, while creates queued after it still do; the mark never moves back.
TEST(CancelInFlightCreate, ACreateHandedToAnUploadIsNoLongerPending) {
  test::StoreDatabase db;
  db.exec("INSERT INTO commerce_orders (id, status) VALUES ('o-1', 'confirmed')");
  // Must be read between the two inserts: at this point the highest queue id belongs to o-1, and
  // o-2's entry gets a higher one.
  const std::int64_t first = std::stoll(db.text("SELECT max(id) FROM ks_crud"));
  db.exec("INSERT INTO commerce_orders (id, status) VALUES ('o-2', 'confirmed')");
  const auto pending = [&](const std::string& id) {
    return db.read([&](engine::ConnectionContext& c) { return isPendingCreate(c, id); });
  };
  const auto attempt = [&](std::int64_t through) {
    db.write([&](engine::Transaction& tx) { recordUploadAttempt(tx, through); });
  };
  EXPECT_TRUE(pending("o-1"));
  EXPECT_TRUE(pending("o-2"));

  // The attempt reaches up to and including o-1's entry, which leaves o-2 pending.
  attempt(first);
  EXPECT_FALSE(pending("o-1"));
  EXPECT_TRUE(pending("o-2"));
  // A lower id than the stored one changes nothing, so o-1 does not become pending again.
  attempt(first - 1);
  EXPECT_FALSE(pending("o-1"));
  EXPECT_EQ(db.texts("SELECT value FROM _meta WHERE key = 'upload_attempted_through'"),
            std::vector<std::string>{std::to_string(first)});
}

}  // namespace
}  // namespace dz::store
