#include "sqlite_core/sync_lines.h"

#include <charconv>
#include <limits>
#include <set>

#include "sqlite_core/core_error.h"

namespace dz::core {
namespace {

using nlohmann::json;

[[noreturn]] void invalid(const std::string& reason) { invalidLine(reason); }

const json& member(const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) invalid(where + " has no \"" + key + "\"");
  return *found;
}

const json* optionalMember(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

const json& objectOf(const json& value, const std::string& what) {
  if (!value.is_object()) invalid(what + " must be an object");
  return value;
}

std::string text(const json& value, const std::string& what) {
  if (!value.is_string()) invalid(what + " must be a string");
  return value.get<std::string>();
}

// An op id or write checkpoint: a decimal string (or a JSON integer) in 0 ... 2^63 - 1.
std::int64_t opId(const json& value, const std::string& what) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value.is_string()) {
    const auto& digits = value.get_ref<const std::string&>();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (!digits.empty() && digits.front() != '-' && error == std::errc() &&
        end == digits.data() + digits.size()) {
      return number;
    }
  }
  invalid(what + " must be a decimal op id, not " + value.dump());
}

std::int64_t integer(const json& value, const std::string& what, std::int64_t low,
                     std::int64_t high) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(high)) return static_cast<std::int64_t>(number);
    } else {
      const auto number = value.get<std::int64_t>();
      if (number >= low && number <= high) return number;
    }
  }
  invalid(what + " must be an integer from " + std::to_string(low) + " to " +
          std::to_string(high) + ", not " + value.dump());
}

std::int32_t priority(const json& value, const std::string& what) {
  return static_cast<std::int32_t>(integer(value, what, 0, kFullSyncPriority - 1));
}

std::string bucketName(const json& value, const std::string& what) {
  std::string name = text(value, what);
  if (name.empty()) invalid(what + " must not be empty");
  if (name.front() == '$') invalid(what + " \"" + name + "\" is reserved for the client");
  return name;
}

std::vector<BucketCheckpoint> buckets(const json& list, const std::string& what) {
  if (!list.is_array()) invalid(what + " must be an array");
  std::vector<BucketCheckpoint> result;
  std::set<std::string> names;
  for (const json& entry : list) {
    objectOf(entry, "an entry of " + what);
    BucketCheckpoint bucket;
    bucket.name = bucketName(member(entry, "bucket", "an entry of " + what), "\"bucket\"");
    if (!names.insert(bucket.name).second) {
      invalid(what + " names the bucket \"" + bucket.name + "\" twice");
    }
    if (const json* p = optionalMember(entry, "priority")) bucket.priority = priority(*p, "\"priority\"");
    if (const json* c = optionalMember(entry, "count")) {
      bucket.count = integer(*c, "\"count\"", 0, std::numeric_limits<std::int64_t>::max());
    }
    result.push_back(std::move(bucket));
  }
  return result;
}

std::optional<std::int64_t> writeCheckpoint(const json& body) {
  const json* value = optionalMember(body, "write_checkpoint");
  if (value == nullptr) return std::nullopt;
  return opId(*value, "\"write_checkpoint\"");
}

CheckpointLine checkpoint(const json& body) {
  objectOf(body, "\"checkpoint\"");
  return {opId(member(body, "last_op_id", "\"checkpoint\""), "\"last_op_id\""),
          writeCheckpoint(body), buckets(member(body, "buckets", "\"checkpoint\""), "\"buckets\"")};
}

CheckpointDiffLine checkpointDiff(const json& body) {
  objectOf(body, "\"checkpoint_diff\"");
  CheckpointDiffLine line;
  line.lastOpId = opId(member(body, "last_op_id", "\"checkpoint_diff\""), "\"last_op_id\"");
  line.writeCheckpoint = writeCheckpoint(body);
  if (const json* updated = optionalMember(body, "updated_buckets")) {
    line.updatedBuckets = buckets(*updated, "\"updated_buckets\"");
  }
  if (const json* removed = optionalMember(body, "removed_buckets")) {
    if (!removed->is_array()) invalid("\"removed_buckets\" must be an array");
    for (const json& name : *removed) {
      line.removedBuckets.push_back(bucketName(name, "an entry of \"removed_buckets\""));
    }
  }
  return line;
}

DataLine data(json& body) {
  objectOf(body, "\"data\"");
  DataLine line;
  line.bucket = bucketName(member(body, "bucket", "\"data\""), "\"bucket\"");
  json& ops = body["ops"];
  if (!ops.is_array()) invalid("\"data\" must hold an array \"ops\"");
  line.ops.reserve(ops.size());
  for (json& entry : ops) {
    objectOf(entry, "an op");
    SyncOperation op;
    op.opId = opId(member(entry, "op_id", "an op"), "\"op_id\"");
    const std::string kind = text(member(entry, "op", "an op"), "\"op\"");
    if (kind == "PUT") {
      op.put = true;
    } else if (kind == "REMOVE") {
      op.put = false;
    } else {
      invalid("unknown op \"" + kind + "\" (expected PUT or REMOVE)");
    }
    op.type = text(member(entry, "type", "an op"), "\"type\"");
    op.id = text(member(entry, "id", "an op"), "\"id\"");
    if (op.type.empty() || op.id.empty()) invalid("an op's \"type\" and \"id\" must not be empty");
    if (op.put) {
      json& values = entry["data"];
      if (!values.is_object()) invalid("the \"data\" of a PUT must be an object");
      op.data = std::move(values);
    }
    line.ops.push_back(std::move(op));
  }
  return line;
}

CheckpointCompleteLine checkpointComplete(const json& body) {
  objectOf(body, "\"checkpoint_complete\"");
  CheckpointCompleteLine line;
  line.lastOpId = opId(member(body, "last_op_id", "\"checkpoint_complete\""), "\"last_op_id\"");
  if (const json* p = optionalMember(body, "priority")) line.priority = priority(*p, "\"priority\"");
  return line;
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

void invalidLine(const std::string& reason) {
  throw CoreError(std::string(kInvalidLineMessage) + reason);
}

SyncLine parseSyncLine(std::string_view line) {
  if (blank(line)) return std::monostate{};
  json document = json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) invalid("not JSON: " + std::string(line.substr(0, 200)));
  if (!document.is_object() || document.size() != 1) {
    invalid("expected an object with exactly one key, the line's kind");
  }
  auto entry = document.begin();
  const std::string& kind = entry.key();
  json& body = entry.value();
  if (kind == "checkpoint") return checkpoint(body);
  if (kind == "checkpoint_diff") return checkpointDiff(body);
  if (kind == "data") return data(body);
  if (kind == "checkpoint_complete") return checkpointComplete(body);
  if (kind == "token_expires_in") {
    if (!body.is_number()) invalid("\"token_expires_in\" must be a number");
    return TokenExpiresLine{body.get<double>()};
  }
  return UnknownLine{kind};
}

}  // namespace dz::core
