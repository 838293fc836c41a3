// The attachments table, its context and the attachment service's watch.
#include "engine/attachments/attachment_context.h"

#include <chrono>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/attachments/attachment_service.h"
#include "engine/attachments/attachment_table.h"
#include "engine/attachments/testing/attachment_test_support.h"
#include "engine/db/transaction.h"

namespace dz::engine {
namespace {

using boost::asio::awaitable;
using testing_support::AttachmentTest;

// Uses the wall clock, since the upsert test checks that a stored timestamp falls between two of
// these readings.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Attachment archivedAt(const std::string& id, std::int64_t timestamp,
                      std::optional<std::string> localUri = std::nullopt) {
  return Attachment(id, id + ".jpg", AttachmentState::archived, timestamp, true,
                    std::move(localUri));
}

std::string firstText(const SqlCursor& cursor) { return cursor.getString(0); }

std::vector<std::string> idsOf(const std::vector<Attachment>& attachments) {
  std::vector<std::string> ids;
  for (const auto& a : attachments) ids.push_back(a.id());
  return ids;
}

// Holds the context in an optional so that a test can choose the archive limit before one is
// built; the rows live in the database and outlast a replaced context.
class AttachmentTableTest : public AttachmentTest {
 protected:
  AttachmentContext& withLimit(std::int64_t maxArchived) {
    context_.emplace(executor(), db, "attachments", logger, maxArchived);
    return *context_;
  }
  // Builds a context with limit 2 on first use; after withLimit() the chosen limit stays in force.
  AttachmentContext& context() { return context_ ? *context_ : withLimit(2); }

  // One trim; the pages the callback received are appended to `pages`.
  bool trim(std::vector<std::vector<std::string>>& pages) {
    auto record = [&pages](std::vector<Attachment> page) -> awaitable<void> {
      pages.push_back(idsOf(page));
      co_return;
    };
    return run(context().deleteArchivedAttachments(record));
  }

  std::optional<AttachmentContext> context_;
};

TEST_F(AttachmentTableTest, TheTableIsLocalOnlyWithTheEightColumnsInOrder) {
  const Table table = createAttachmentTable();
  EXPECT_EQ(table.name(), "attachments");
  std::vector<std::string> columns;
  for (const auto& column : table.columns()) columns.push_back(column.name);
  EXPECT_EQ(columns, (std::vector<std::string>{"timestamp", "state", "filename", "has_synced",
                                               "local_uri", "media_type", "size", "meta_data"}));
  EXPECT_TRUE(table.localOnly());
  EXPECT_EQ(table.options(), (TableOptions{.localOnly = true}));
  EXPECT_TRUE(table.indexes().empty());
  EXPECT_EQ(createAttachmentTable("files").name(), "files");

  // Its writes are never queued for upload.
  run(context().saveAttachment(Attachment("a", "a.jpg", AttachmentState::queuedUpload)));
  EXPECT_EQ(run(countRows(db, "ks_crud")), 0);
}

// ignoreAttachment() on an unknown id must also not create an archived row, which the final check
// on the empty table covers.
TEST_F(AttachmentTableTest, MissingRowsAreNoError) {
  EXPECT_EQ(run(context().getAttachment("none")), std::nullopt);
  run(context().deleteAttachment("none"));
  run(context().ignoreAttachment("none"));
  EXPECT_TRUE(rows().empty());
}

TEST_F(AttachmentTableTest, UpsertStampsTheWriteTimeAndReturnsTheCallersRecord) {
  const Attachment given("a", "a.jpg", AttachmentState::queuedUpload, 42, std::nullopt, "/d/a",
                         "image/jpeg", 3, "meta");
  const std::int64_t before = nowMs();
  // The returned record still has timestamp 42 and an absent hasSynced; the stamped time has to be
  // read back from the row.
  EXPECT_EQ(run(context().saveAttachment(given)), given);
  const std::int64_t after = nowMs();
  const Attachment stored = *row("a");
  EXPECT_GE(stored.timestamp(), before);
  EXPECT_LE(stored.timestamp(), after);
  // A nullopt hasSynced is stored as 0 and reads back false; every other field as given.
  EXPECT_EQ(stored, Attachment("a", "a.jpg", AttachmentState::queuedUpload, stored.timestamp(),
                               false, "/d/a", "image/jpeg", 3, "meta"));

  // Archiving by id keeps the timestamp; saving again renews it.
  insert(Attachment("b", "b.jpg", AttachmentState::synced, 7));
  run(context().ignoreAttachment("b"));
  EXPECT_EQ(*row("b"), Attachment("b", "b.jpg", AttachmentState::archived, 7));
  run(context().saveAttachment(*row("b")));
  // `after` was read before this save, so the old timestamp 7 would fail the comparison.
  EXPECT_GE(row("b")->timestamp(), after);
}

TEST_F(AttachmentTableTest, SaveAttachmentsWritesAllOrNothing) {
  // The trigger refuses the third of four rows, by which time "a" and "b" have been inserted; the
  // table stays empty only if these are rolled back with it.
  run(db->execute(
      "CREATE TRIGGER refuse_c BEFORE INSERT ON attachments WHEN NEW.id = 'c' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  std::vector<Attachment> list;
  for (const char* id : {"a", "b", "c", "d"}) list.emplace_back(id, "f", AttachmentState::synced);
  EXPECT_NE(errorOf(context().saveAttachments(list)).find("refused"), std::string::npos);
  EXPECT_TRUE(rows().empty());

  list.erase(list.begin() + 2);
  run(context().saveAttachments(list));
  EXPECT_EQ(rows().size(), 3u);

  // An empty list runs no statement at all, so even a table that does not exist is fine.
  AttachmentContext missing(executor(), db, "no_such_table", logger, 0);
  run(missing.saveAttachments({}));
  // The same context does fail once the list has records, so the empty call above passed because
  // it never reached SQLite.
  EXPECT_NE(errorOf(missing.saveAttachments(list)).find("no such table"), std::string::npos);
}

TEST_F(AttachmentTableTest, ListsAreOrderedByWriteAndActiveListsHoldOnlyPendingWork) {
  // Inserted out of time order: sorted by timestamp the rows are old 1, done 5, down 10, del 20
  // and up 30.
  insert(Attachment("up", "f", AttachmentState::queuedUpload, 30));
  insert(Attachment("down", "f", AttachmentState::queuedDownload, 10));
  insert(Attachment("del", "f", AttachmentState::queuedDelete, 20));
  insert(Attachment("done", "f", AttachmentState::synced, 5));
  insert(Attachment("old", "f", AttachmentState::archived, 1));
  EXPECT_EQ(idsOf(run(context().getAttachments())),
            (std::vector<std::string>{"old", "done", "down", "del", "up"}));
  // synced and archived rows drop out, and the remaining three keep the timestamp order.
  EXPECT_EQ(idsOf(run(context().getActiveAttachments())),
            (std::vector<std::string>{"down", "del", "up"}));
  auto ids = run(context().getAttachmentIds());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"del", "done", "down", "old", "up"}));

  run(context().clearQueue());
  EXPECT_TRUE(rows().empty());
}

// The name holds a space and double quotes, and both a read and a delete fail in SQLite, so a
// caller has to pass a name that is valid SQL as it stands.
TEST_F(AttachmentTableTest, ATableNameIsUsedVerbatim) {
  AttachmentContext quoted(executor(), db, "my \"attachments\"", logger, 0);
  EXPECT_NE(errorOf(quoted.getAttachments()).find("SQLite failure"), std::string::npos);
  EXPECT_NE(errorOf(quoted.clearQueue()).find("SQLite failure"), std::string::npos);
}

// With limit 2 and timestamps 10 to 50, a5 and a4 stay and a3, a2 and a1 go. "live" has the oldest
// timestamp, 1, but is synced, so it neither counts towards the limit nor is removed.
TEST_F(AttachmentTableTest, ArchiveTrimKeepsTheNewestAndHandsOverTheRemovedRowsNewestFirst) {
  for (int i = 1; i <= 5; ++i) insert(archivedAt("a" + std::to_string(i), i * 10));
  insert(Attachment("live", "f", AttachmentState::synced, 1));

  std::vector<std::vector<std::string>> pages;
  // The callback runs once the rows are gone, so it never removes the file of a kept row.
  std::vector<bool> goneWhenCalled;
  auto check = [&](std::vector<Attachment> page) -> awaitable<void> {
    for (const auto& a : page) {
      SqlParameters id{a.id()};
      const auto found = co_await db->getOptional("SELECT id FROM attachments WHERE id = ?",
                                                  std::move(id), &firstText);
      goneWhenCalled.push_back(!found);
    }
    pages.push_back(idsOf(page));
  };
  // The result true says that no further page is waiting; three rows are fewer than a full page.
  EXPECT_TRUE(run(withLimit(2).deleteArchivedAttachments(check)));
  EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{{"a3", "a2", "a1"}}));
  EXPECT_EQ(goneWhenCalled, std::vector<bool>(3, true));
  auto left = rows();
  EXPECT_EQ(left.size(), 3u);
  EXPECT_TRUE(left.count("a5") && left.count("a4") && left.count("live"));

  // Nothing beyond the kept ones: the callback still runs, with an empty page.
  EXPECT_TRUE(trim(pages));
  EXPECT_EQ(pages.back(), std::vector<std::string>{});
}

// Limit 0 makes all 1000 rows surplus, exactly one full page. A full page returns false because
// more rows may follow, so a caller must call again; the second call gets an empty page and
// returns true.
TEST_F(AttachmentTableTest, ArchiveTrimWorksInPagesOfAThousand) {
  // Raw SQL sets the timestamps to 0 to 999, where saveAttachment() would stamp the write time and
  // blur the order; a999 is therefore the newest.
  run(db->writeTransaction([](Transaction& transaction) {
    for (int i = 0; i < 1000; ++i) {
      transaction.execute(
          "INSERT INTO attachments (id, timestamp, filename, state, has_synced) "
          "VALUES (?, ?, 'f', 4, 1)",
          {"a" + std::to_string(i), i});
    }
  }));
  withLimit(0);
  std::vector<std::vector<std::string>> pages;
  EXPECT_FALSE(trim(pages));
  EXPECT_EQ(pages.at(0).size(), 1000u);
  EXPECT_EQ(pages.at(0).front(), "a999");
  EXPECT_TRUE(trim(pages));
  EXPECT_TRUE(pages.at(1).empty());
  EXPECT_TRUE(rows().empty());
}

// The error does not restore the rows, so a second trim would not hand these records to a callback
// again.
TEST_F(AttachmentTableTest, AFailingTrimCallbackIsThrownAfterTheRowsAreGone) {
  insert(archivedAt("a", 1));
  auto fail = [](std::vector<Attachment>) -> awaitable<void> {
    throw std::runtime_error("disk gone");
    // Never reached, but it makes the lambda a coroutine, so the exception is thrown when the
    // awaitable is awaited and not while the callback is being called.
    co_return;
  };
  EXPECT_EQ(errorOf(withLimit(0).deleteArchivedAttachments(fail)), "disk gone");
  EXPECT_TRUE(rows().empty());
}

// Each update pairs the new record with the state its writer had read. "same" is still in
// queuedUpload and is written, "moved" has become queuedDelete and keeps that, and "gone" has no
// row and is not inserted; the result names just what was written.
TEST_F(AttachmentTableTest, GuardedSaveWritesOnlyRowsStillInTheStateThatWasRead) {
  insert(Attachment("same", "f", AttachmentState::queuedUpload, 1));
  insert(Attachment("moved", "f", AttachmentState::queuedDelete, 1));
  const auto written = run(context().saveAttachmentsIfUnchanged({
      {Attachment("same", "f", AttachmentState::synced, 0, true), AttachmentState::queuedUpload},
      {Attachment("moved", "f", AttachmentState::synced, 0, true), AttachmentState::queuedUpload},
      {Attachment("gone", "f", AttachmentState::synced, 0, true), AttachmentState::queuedUpload},
  }));
  EXPECT_EQ(idsOf(written), std::vector<std::string>{"same"});
  EXPECT_EQ(row("same")->state(), AttachmentState::synced);
  EXPECT_EQ(row("moved")->state(), AttachmentState::queuedDelete);
  EXPECT_FALSE(row("gone"));
}

TEST_F(AttachmentTableTest, ServiceWatchesPendingIdsAndSharesItsContext) {
  AttachmentServiceImpl service(executor(), db, "attachments", logger, 5);
  EXPECT_EQ(service.context()->maxArchivedCount(), 5);
  insert(Attachment("up", "f", AttachmentState::queuedUpload, 2));
  insert(Attachment("down", "f", AttachmentState::queuedDownload, 1));
  insert(Attachment("done", "f", AttachmentState::synced, 0));

  // Both log lines are there before next() is first called, and the two streams deliver their
  // first list independently.
  auto ids = service.watchActiveAttachmentIds();
  auto second = service.watchActiveAttachmentIds();
  EXPECT_EQ(messages("AttachmentService"),
            (std::vector<std::string>{"Watching attachments...", "Watching attachments..."}));
  using Ids = std::vector<std::string>;
  EXPECT_EQ(run(ids.next()), Ids({"down", "up"}));
  EXPECT_EQ(run(second.next()), Ids({"down", "up"}));

  // A local-only write is a table change too: the watch runs again.
  auto sync = [](AttachmentContext& context) -> awaitable<Attachment> {
    co_return co_await context.saveAttachment(
        Attachment("up", "f", AttachmentState::synced, 0, true));
  };
  EXPECT_EQ(run(service.withContext(sync)).state(), AttachmentState::synced);
  // "up" became synced, which is not a pending state, so the new list has "down" alone.
  EXPECT_EQ(run(ids.next()), Ids({"down"}));

  auto fail = [](AttachmentContext&) -> awaitable<void> {
    throw std::logic_error("callback failed");
    co_return;
  };
  EXPECT_EQ(errorOf(service.withContext(fail)), "callback failed");
}

// Opening the watch does not throw; the missing table shows up at the first next().
TEST_F(AttachmentTableTest, AWatchOnAMissingTableFailsWithTheDatabasesError) {
  AttachmentServiceImpl service(executor(), db, "no_such_table", logger, 0);
  auto ids = service.watchActiveAttachmentIds();
  EXPECT_NE(errorOf(ids.next()).find("no such table"), std::string::npos);
}

}  // namespace
}  // namespace dz::engine
