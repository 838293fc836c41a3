/*
 * Checks and builds attachment file names and joins them to a directory; a new name is checked
 * after it is put together, so a separator in either the id or the extension is caught.
 */
#include "engine/attachments/attachment_filename.h"

#include <filesystem>

#include "engine/attachments/attachment_error.h"

namespace dz::engine {

void requireSafeAttachmentFilename(std::string_view filename) {
  const bool safe = !filename.empty() && filename != "." && filename != ".." &&
                    filename.find('/') == std::string_view::npos &&
                    filename.find('\0') == std::string_view::npos;
  if (!safe) {
    throw DarireruAttachmentError::invalidPath("Attachment file name \"" + std::string(filename) +
                                               "\" is not a name inside the attachments "
                                               "directory");
  }
}

std::string resolveNewAttachmentFilename(const std::string& attachmentId,
                                         const std::optional<std::string>& fileExtension) {
  // Id "a" with "jpg" gives "a.jpg", and without an extension "a.attachment".
  std::string filename = attachmentId + "." + fileExtension.value_or("attachment");
  requireSafeAttachmentFilename(filename);
  return filename;
}

std::string joinAttachmentPath(const std::string& directory, const std::string& filename) {
  // An absolute `filename` would replace `directory` here.
  return (std::filesystem::path(directory) / filename).string();
}

}  // namespace dz::engine
