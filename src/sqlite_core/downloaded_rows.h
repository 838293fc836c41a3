#pragma once
// DownloadedRows: writes the server's operations to the local tables while a checkpoint is
// applied, and keeps ks_row_buckets (which buckets hold each row) in step.
//
//  - PUT of a type the installed schema declares as a synced table: the row is inserted, or its
//    declared columns are all overwritten (a PUT is the row's whole state; columns missing from
//    the data become NULL, keys that are no declared column are ignored). The bucket is recorded
//    as holding the row.
//  - PUT of any other type (undeclared, local-only or raw): nothing is lost: the row is kept in
//    ks_untyped(type, id, data) and the bucket recorded, so a REMOVE can find it.
//  - REMOVE: the bucket no longer holds the row; when no bucket holds it any more, the row is
//    deleted (from its table, or from ks_untyped). A REMOVE of a row the client does not have is
//    no error and changes nothing.
//  - removeBucket: a REMOVE of every row the bucket holds.
//  - removeUnheldLocalRows: deletes every row written locally (ks_updated_rows) that no bucket
//    holds from its synced table, then forgets them all. A whole checkpoint applied after the
//    upload calls it: the server's copy of such a row, if it kept one, arrived under its own id.
//    Rows a bucket holds stay (they carry the server's data); local-only tables are not touched.
//  - adoptDeclaredTypes: moves the rows kept in ks_untyped whose type the schema now declares as
//    a synced table into that table (the schema replacement calls it).
//
// The caller runs it inside its savepoint with queueing switched off, so nothing is queued for
// upload. Statements are prepared once per table and reused. Not thread-safe; one per apply.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "sqlite_core/fast_line_reader.h"
#include "sqlite_core/schema_definition.h"
#include "sqlite_core/sql.h"
#include "sqlite_core/sync_lines.h"

namespace dz::core {

class DownloadedRows {
 public:
  DownloadedRows(sqlite3* db, const SchemaDefinition& schema);
  DownloadedRows(const DownloadedRows&) = delete;
  DownloadedRows& operator=(const DownloadedRows&) = delete;
  ~DownloadedRows();

  void apply(const std::string& bucket, const SyncOperation& op);
  // The same for an op as the fast reader packed it, written straight from its packed bytes.
  void apply(const std::string& bucket, const PackedOp& op);
  void removeBucket(const std::string& bucket);
  void removeUnheldLocalRows();
  void adoptDeclaredTypes();

 private:
  struct TableWriter;

  // The writer of a declared synced table, or nullptr for a type kept in ks_untyped.
  TableWriter* writerFor(std::string_view type);
  void writeRow(TableWriter& writer, const SyncOperation& op);
  void put(const std::string& bucket, const SyncOperation& op);
  // Records that `bucket` holds the row.
  void hold(const std::string& bucket, std::string_view type, std::string_view id);
  void remove(const std::string& bucket, std::string_view type, std::string_view id);

  sqlite3* db_;
  const SchemaDefinition& schema_;
  std::map<std::string, std::unique_ptr<TableWriter>, std::less<>> writers_;
  Statement hold_;
  Statement release_;
  Statement stillHeld_;
  Statement putUntyped_;
  Statement removeUntyped_;
};

}  // namespace dz::core
