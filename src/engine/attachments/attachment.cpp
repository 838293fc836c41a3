/*
 * Turns rows of the attachments table into Attachment values and stored numbers into
 * AttachmentState. fromCursor reads the columns, passes the state number through
 * attachmentStateFrom, which throws where attachmentStateFromRaw answers nullopt, and hands the
 * results to the constructor, which checks nothing itself.
 */
#include "engine/attachments/attachment.h"

#include <utility>

namespace dz::engine {

AttachmentStateError::AttachmentStateError(std::int64_t value)
    : value_(value), description_("AttachmentStateError:invalidState:" + std::to_string(value)) {}

std::optional<AttachmentState> attachmentStateFromRaw(std::int64_t value) {
  // The range test is made on the 64-bit number, before the cast narrows it to int: 4294967299
  // would otherwise come out as 3, synced. It relies on the states being numbered without gaps
  // from queuedDownload to archived.
  if (value < rawValue(AttachmentState::queuedDownload) ||
      value > rawValue(AttachmentState::archived)) {
    return std::nullopt;
  }
  return static_cast<AttachmentState>(value);
}

AttachmentState attachmentStateFrom(std::int64_t value) {
  if (auto state = attachmentStateFromRaw(value)) return *state;
  throw AttachmentStateError::invalidState(value);
}

Attachment::Attachment(std::string id, std::string filename, AttachmentState state,
                       std::int64_t timestamp, std::optional<bool> hasSynced,
                       std::optional<std::string> localUri, std::optional<std::string> mediaType,
                       std::optional<std::int64_t> size, std::optional<std::string> metaData)
    : id_(std::move(id)),
      timestamp_(timestamp),
      filename_(std::move(filename)),
      state_(state),
      localUri_(std::move(localUri)),
      mediaType_(std::move(mediaType)),
      size_(size),
      hasSynced_(hasSynced),
      metaData_(std::move(metaData)) {}

Attachment Attachment::fromCursor(const SqlCursor& cursor) {
  // Each read is its own statement: the order decides which error a bad row reports.
  std::string id = cursor.getString("id");
  std::string filename = cursor.getString("filename");
  // A row with state 7 and a NULL timestamp reports the bad state, because the conversion comes
  // before the next read.
  const AttachmentState state = attachmentStateFrom(cursor.getInt("state"));
  const std::int64_t timestamp = cursor.getInt("timestamp");
  const bool hasSynced = cursor.getInt("has_synced") > 0;
  std::optional<std::string> localUri = cursor.getStringOptional("local_uri");
  std::optional<std::string> mediaType = cursor.getStringOptional("media_type");
  const std::optional<std::int64_t> size = cursor.getInt64Optional("size");
  std::optional<std::string> metaData = cursor.getStringOptional("meta_data");
  return Attachment(std::move(id), std::move(filename), state, timestamp, hasSynced,
                    std::move(localUri), std::move(mediaType), size, std::move(metaData));
}

Attachment Attachment::withState(AttachmentState state) const {
  // The copy keeps the old timestamp; upsertAttachment stores a new one when the record is
  // written.
  Attachment changed = *this;
  changed.state_ = state;
  return changed;
}

}  // namespace dz::engine
