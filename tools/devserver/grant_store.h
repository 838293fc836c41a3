#pragma once
// GrantStore: what the development server's OAuth routes handed out (authorisation codes,
// refresh tokens live and spent, access tokens) kept in tables of the server's database file,
// so that a server stopped and started again on the same file still honours them, as the
// platform does: a rep enrolled yesterday is still enrolled today. With ":memory:" they last
// as long as the object.
//
// Thread-safe: every operation holds the object's lock.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "engine/db/raw_sqlite_connection.h"

namespace dz::devserver {

class GrantStore {
 public:
  // A code the login form issued, waiting to be exchanged.
  struct PendingCode {
    std::string sub;
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
  };
  // What a refresh token stands for: the rep, the client, and the rotation family (one sign-in
  // and every refresh that follows from it).
  struct Grant {
    std::string sub;
    std::string clientId;
    std::string family;
  };
  struct AccessToken {
    std::string subject;
    std::string family;
    std::chrono::system_clock::time_point expiry;
    bool revoked = false;
  };

  // Opens (creating when needed) the file and the tables. Throws DarireruError when it cannot.
  explicit GrantStore(const std::string& path);
  GrantStore(const GrantStore&) = delete;
  GrantStore& operator=(const GrantStore&) = delete;

  void putCode(const std::string& code, const PendingCode& pending);
  // The code's request, removed from the store (a code is good for one attempt); nullopt for a
  // code the store does not hold.
  std::optional<PendingCode> takeCode(const std::string& code);

  // Records a new live refresh token.
  void putRefreshToken(const std::string& token, const Grant& grant);
  // The grant of a live refresh token; nullopt for a spent or unknown one.
  std::optional<Grant> liveRefreshToken(const std::string& token) const;
  // The family of a spent (replaced or revoked) refresh token; nullopt for a live or unknown one.
  std::optional<std::string> spentRefreshFamily(const std::string& token) const;
  // Marks a live refresh token spent (it was replaced at a refresh).
  void spendRefreshToken(const std::string& token);
  // Spends every live refresh token of `family` and revokes its access tokens.
  void revokeFamily(const std::string& family);

  void putAccessToken(const std::string& token, const AccessToken& issued);
  // The access token as issued (revoked or expired ones too); nullopt for one never issued.
  std::optional<AccessToken> accessToken(const std::string& token) const;

 private:
  mutable std::mutex mutex_;
  engine::RawSqliteConnection connection_;
};

}  // namespace dz::devserver
