#pragma once
// The names of attachment files: built from an attachment id and a file extension, and checked
// before any local file is written or deleted for a record, so that an id or extension from
// synced data can never reach outside the attachments directory.
#include <optional>
#include <string>
#include <string_view>

namespace dz::engine {

// Throws DarireruAttachmentError::invalidPath unless `filename` is a plain name inside a
// directory: not empty, not "." or "..", and without "/" or NUL (so neither absolute nor
// nested).
void requireSafeAttachmentFilename(std::string_view filename);

// The id, ".", then the extension ("attachment" when absent; an empty extension is kept, so
// the name ends with the full stop). Throws invalidPath when the name is not safe.
std::string resolveNewAttachmentFilename(const std::string& attachmentId,
                                         const std::optional<std::string>& fileExtension);

// `directory` and `filename` joined by exactly one separator.
std::string joinAttachmentPath(const std::string& directory, const std::string& filename);

}  // namespace dz::engine
