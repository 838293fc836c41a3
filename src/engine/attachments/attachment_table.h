#pragma once
// The local-only table that holds the attachment records, for the application to add to its
// schema.
#include <string>

#include "engine/db/table.h"

namespace dz::engine {

// The table name a queue uses when it is given none.
inline constexpr const char* defaultAttachmentsTableName = "attachments";

// A local-only table named `name` (its rows are never uploaded or downloaded), without indexes
// or tracking options, with the columns timestamp integer, state integer, filename text,
// has_synced integer, local_uri text, media_type text, size integer, meta_data text, in this
// order, besides the implicit text key `id`.
Table createAttachmentTable(std::string name = defaultAttachmentsTableName);

}  // namespace dz::engine
