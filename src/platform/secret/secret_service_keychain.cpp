/*
 * Keeps secrets in the desktop's Secret Service through blocking libsecret calls. Each operation
 * describes its item with an attribute table, makes one call with the shared schema, and checks
 * the GError before it trusts the result, since an empty result alone means that nothing matched.
 * Errors leave as KeychainStatusError. No state is held between calls, and the owning pointers
 * release what libsecret returns on the throwing paths too.
 */
#include "platform/secret/secret_service_keychain.h"

#include <libsecret/secret.h>

#include <memory>
#include <set>

namespace dz::platform {
namespace {

// With SECRET_SCHEMA_NONE the schema name takes part in matching, so changing it would hide items
// already stored. The null name ends the attribute list.
const SecretSchema& schema() {
  static const SecretSchema instance = {
      "dazoru.commerce.GenericPassword",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return instance;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct TableFree {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueFree {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
// Frees the list nodes and drops the reference held on each item.
struct ListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using Error = std::unique_ptr<GError, ErrorFree>;
using Table = std::unique_ptr<GHashTable, TableFree>;

// The lookup attributes; the strings must outlive the table, which does not copy them.
class Attributes {
 public:
  Attributes(std::string_view service, std::optional<std::string_view> account)
      : service_(service), account_(account.value_or("")),
        table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    // The table points into this object's own strings, so the object must not be moved or the
    // strings changed while the table is in use. They are copies because a string_view need not
    // end in a zero byte.
    g_hash_table_insert(table_.get(), const_cast<char*>("service"), service_.data());
    // Without an account the key is left out, and the search matches every account of the service.
    // An empty account is still a key.
    if (account) g_hash_table_insert(table_.get(), const_cast<char*>("account"), account_.data());
  }
  GHashTable* get() const { return table_.get(); }

 private:
  std::string service_;
  std::string account_;
  Table table_;
};

// Throws the status that fits a libsecret or D-Bus failure.
[[noreturn]] void fail(Error error, const char* operation) {
  std::int32_t status = keychain_status::ioError;
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
    status = keychain_status::interactionNotAllowed;
  } else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) {
    status = keychain_status::notAvailable;
  }
  // The message is copied into the exception before unwinding frees the error.
  throw KeychainStatusError(status, std::string("Secret Service ") + operation + " failed: " +
                                        (error->message != nullptr ? error->message : ""));
}

}  // namespace

std::vector<std::string> SecretServiceKeychain::accounts(std::string_view service) const {
  const Attributes attributes(service, std::nullopt);
  GError* raw = nullptr;
  // SECRET_SEARCH_ALL is needed because the search otherwise stops at the first match. No flag
  // asks to unlock items or load secrets, as only attributes are read.
  std::unique_ptr<GList, ListFree> items(secret_password_searchv_sync(
      &schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, &raw));
  if (raw != nullptr) fail(Error(raw), "search");
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    Table found(secret_retrievable_get_attributes(SECRET_RETRIEVABLE(node->data)));
    if (!found) continue;
    const auto* account =
        static_cast<const char*>(g_hash_table_lookup(found.get(), "account"));
    // Several items can carry the same account, so rep-1, rep-2, rep-1 gives rep-1, rep-2, in the
    // order first seen. The name is copied here because found frees its table at the end of each
    // pass.
    if (account != nullptr && seen.insert(account).second) result.emplace_back(account);
  }
  return result;
}

std::optional<std::vector<std::uint8_t>> SecretServiceKeychain::get(
    std::string_view service, std::string_view account) const {
  const Attributes attributes(service, account);
  GError* raw = nullptr;
  std::unique_ptr<SecretValue, ValueFree> value(
      secret_password_lookupv_binary_sync(&schema(), attributes.get(), nullptr, &raw));
  if (raw != nullptr) fail(Error(raw), "lookup");
  if (!value) return std::nullopt;
  gsize length = 0;
  // The length comes from libsecret, so zero bytes inside the secret do not cut it short. A stored
  // secret of length 0 gives an empty vector, not nullopt.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
  return std::vector<std::uint8_t>(bytes, bytes + length);
}

void SecretServiceKeychain::set(std::string_view service, std::string_view account,
                                const std::vector<std::uint8_t>& data) {
  const Attributes attributes(service, account);
  static const gchar kNothing[] = "";
  // An empty vector's data() may be null, so a valid pointer goes in with length 0. The explicit
  // size keeps libsecret from measuring the data as a zero-terminated string.
  std::unique_ptr<SecretValue, ValueFree> value(secret_value_new(
      data.empty() ? kNothing : reinterpret_cast<const gchar*>(data.data()),
      static_cast<gssize>(data.size()), "application/octet-stream"));
  const std::string label(service);
  GError* raw = nullptr;
  // One CreateItem call with "replace" set: the daemon swaps the item's secret in one step.
  secret_password_storev_binary_sync(&schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                     label.c_str(), value.get(), nullptr, &raw);
  if (raw != nullptr) fail(Error(raw), "store");
}

void SecretServiceKeychain::remove(std::string_view service, std::string_view account) {
  // Both attributes go in, so the same account under another service is kept.
  const Attributes attributes(service, account);
  GError* raw = nullptr;
  // False without an error means there was nothing to remove.
  secret_password_clearv_sync(&schema(), attributes.get(), nullptr, &raw);
  if (raw != nullptr) fail(Error(raw), "clear");
}

}  // namespace dz::platform
