/*
 * Stores OAuth codes, refresh tokens and access tokens in three SQLite tables, using one
 * connection and one mutex that every public operation holds while it works. A code leaves its
 * table when it is taken, while refresh and access tokens stay and are only marked spent or
 * revoked. That is how a reused refresh token can still be traced to its family, and the family
 * then revoked as a whole. Refresh and access tokens share no key but the family text, so both
 * must be stored with the same one.
 */
#include "devserver/grant_store.h"

#include <sqlite3.h>

#include "devserver/busy_wait.h"
#include "engine/db/native_statement.h"

namespace dz::devserver {
namespace {

using engine::DarireruDataType;
using engine::NativeSqliteStatement;
using engine::SqlParameterValues;

// Runs a statement whose rows, if any, are not wanted. Values bind by position, so their order
// must follow the question marks in the SQL.
void runGrantStatement(sqlite3* connection, const std::string& sql,
                       const SqlParameterValues& values = {}) {
  auto statement = NativeSqliteStatement::prepare(connection, sql);
  statement.bind(values);
  while (statement.step()) {
  }
}

// The text of column `column` of the statement's current row.
std::string grantText(const NativeSqliteStatement& statement, int column) {
  // The text is asked for before its length, because this call may convert the value to UTF-8 and
  // the byte count must be that of the converted form. Passing the length also keeps text that
  // contains a zero byte whole.
  const auto* bytes = sqlite3_column_text(statement.handle(), column);
  return bytes == nullptr ? std::string()
                          : std::string(reinterpret_cast<const char*>(bytes),
                                        static_cast<std::size_t>(
                                            sqlite3_column_bytes(statement.handle(), column)));
}

// The cast drops what is finer than a millisecond, so an expiry of 1.2345 s after the epoch is
// stored as 1234 and reads back half a millisecond earlier.
std::int64_t millisecondsSinceEpoch(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

// With SQLITE_OPEN_NOMUTEX SQLite does not serialise use of the connection itself, so a new method
// must take mutex_ before it touches connection_, as those below do.
GrantStore::GrantStore(const std::string& path)
    : connection_(engine::RawSqliteConnection::open(
          path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX)) {
  sqlite3* db = connection_.connection();
  // The server's data set, and another server started on the same file, write it through
  // connections of their own: this one waits as long as theirs do.
  waitForTheFileWhenBusy(db);
  // IF NOT EXISTS leaves the tables of an earlier run and their rows in place. It also means that
  // a column added here does not appear in a file that already has the table.
  runGrantStatement(db,
                    "CREATE TABLE IF NOT EXISTS dev_oauth_codes (code TEXT PRIMARY KEY, "
                    "sub TEXT NOT NULL, client_id TEXT NOT NULL, redirect_uri TEXT NOT NULL, "
                    "challenge TEXT NOT NULL)");
  runGrantStatement(db,
                    "CREATE TABLE IF NOT EXISTS dev_refresh_tokens (token TEXT PRIMARY KEY, "
                    "sub TEXT NOT NULL, client_id TEXT NOT NULL, family TEXT NOT NULL, "
                    "spent INTEGER NOT NULL)");
  runGrantStatement(db,
                    "CREATE TABLE IF NOT EXISTS dev_access_tokens (token TEXT PRIMARY KEY, "
                    "subject TEXT NOT NULL, family TEXT NOT NULL, expires_at_ms INTEGER NOT NULL, "
                    "revoked INTEGER NOT NULL)");
}

void GrantStore::putCode(const std::string& code, const PendingCode& pending) {
  std::lock_guard lock(mutex_);
  runGrantStatement(connection_.connection(),
                    "INSERT OR REPLACE INTO dev_oauth_codes "
                    "(code, sub, client_id, redirect_uri, challenge) VALUES (?, ?, ?, ?, ?)",
                    {DarireruDataType(code), DarireruDataType(pending.sub),
                     DarireruDataType(pending.clientId), DarireruDataType(pending.redirectUri),
                     DarireruDataType(pending.challenge)});
}

// Reads and removes the code in one statement, so two exchanges of the same code cannot both get
// it, even through separate connections to the file. The code is gone even if the caller then
// refuses the exchange.
std::optional<GrantStore::PendingCode> GrantStore::takeCode(const std::string& code) {
  std::lock_guard lock(mutex_);
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(),
      "DELETE FROM dev_oauth_codes WHERE code = ? "
      "RETURNING sub, client_id, redirect_uri, challenge");
  statement.bind({DarireruDataType(code)});
  if (!statement.step()) return std::nullopt;
  PendingCode pending{grantText(statement, 0), grantText(statement, 1), grantText(statement, 2),
                      grantText(statement, 3)};
  // The row's texts are already copied, since a further step invalidates them. Stepping to the end
  // finishes the DELETE before the result is returned.
  while (statement.step()) {
  }
  return pending;
}

// A token is stored as live, with spent at 0. Storing the same token text again replaces its row
// and makes it live once more.
void GrantStore::putRefreshToken(const std::string& token, const Grant& grant) {
  std::lock_guard lock(mutex_);
  runGrantStatement(connection_.connection(),
                    "INSERT OR REPLACE INTO dev_refresh_tokens "
                    "(token, sub, client_id, family, spent) VALUES (?, ?, ?, ?, 0)",
                    {DarireruDataType(token), DarireruDataType(grant.sub),
                     DarireruDataType(grant.clientId), DarireruDataType(grant.family)});
}

std::optional<GrantStore::Grant> GrantStore::liveRefreshToken(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(),
      "SELECT sub, client_id, family FROM dev_refresh_tokens WHERE token = ? AND spent = 0");
  statement.bind({DarireruDataType(token)});
  if (!statement.step()) return std::nullopt;
  return Grant{grantText(statement, 0), grantText(statement, 1), grantText(statement, 2)};
}

// Together with liveRefreshToken this splits the tokens three ways: live gives a grant, spent
// gives a family, and an unknown one gives nullopt from both.
std::optional<std::string> GrantStore::spentRefreshFamily(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(),
      "SELECT family FROM dev_refresh_tokens WHERE token = ? AND spent = 1");
  statement.bind({DarireruDataType(token)});
  if (!statement.step()) return std::nullopt;
  return grantText(statement, 0);
}

void GrantStore::spendRefreshToken(const std::string& token) {
  std::lock_guard lock(mutex_);
  runGrantStatement(connection_.connection(),
                    "UPDATE dev_refresh_tokens SET spent = 1 WHERE token = ?",
                    {DarireruDataType(token)});
}

// Both updates run under one hold of the lock, so no other caller of this object sees the refresh
// tokens spent while the access tokens still read as unrevoked. Rows are marked, not deleted, so
// spentRefreshFamily still finds them.
void GrantStore::revokeFamily(const std::string& family) {
  std::lock_guard lock(mutex_);
  runGrantStatement(connection_.connection(),
                    "UPDATE dev_refresh_tokens SET spent = 1 WHERE family = ?",
                    {DarireruDataType(family)});
  runGrantStatement(connection_.connection(),
                    "UPDATE dev_access_tokens SET revoked = 1 WHERE family = ?",
                    {DarireruDataType(family)});
}

void GrantStore::putAccessToken(const std::string& token, const AccessToken& issued) {
  std::lock_guard lock(mutex_);
  runGrantStatement(connection_.connection(),
                    "INSERT OR REPLACE INTO dev_access_tokens "
                    "(token, subject, family, expires_at_ms, revoked) VALUES (?, ?, ?, ?, ?)",
                    {DarireruDataType(token), DarireruDataType(issued.subject),
                     DarireruDataType(issued.family),
                     DarireruDataType(millisecondsSinceEpoch(issued.expiry)),
                     DarireruDataType(std::int64_t{issued.revoked ? 1 : 0})});
}

// Neither the expiry nor the revoked mark is tested here, so the caller must check both before it
// honours the token.
std::optional<GrantStore::AccessToken> GrantStore::accessToken(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(),
      "SELECT subject, family, expires_at_ms, revoked FROM dev_access_tokens WHERE token = ?");
  statement.bind({DarireruDataType(token)});
  if (!statement.step()) return std::nullopt;
  const auto expiry = std::chrono::system_clock::time_point(
      std::chrono::milliseconds(sqlite3_column_int64(statement.handle(), 2)));
  return AccessToken{grantText(statement, 0), grantText(statement, 1),
                     std::chrono::time_point_cast<std::chrono::system_clock::duration>(expiry),
                     sqlite3_column_int64(statement.handle(), 3) != 0};
}

}  // namespace dz::devserver
