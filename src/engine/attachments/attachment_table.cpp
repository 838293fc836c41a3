/*
 * Defines the table for the attachment records, with each option written out so that a changed
 * default in Table cannot alter it.
 */
#include "engine/attachments/attachment_table.h"

#include <utility>

namespace dz::engine {

Table createAttachmentTable(std::string name) {
  // The watch query of the attachment service names state and timestamp in its SQL, so renaming a
  // column here means changing it there too.
  return Table(std::move(name),
               {Column::integer("timestamp"), Column::integer("state"), Column::text("filename"),
                Column::integer("has_synced"), Column::text("local_uri"),
                Column::text("media_type"), Column::integer("size"), Column::text("meta_data")},
               {}, /*localOnly=*/true, /*insertOnly=*/false, /*viewNameOverride=*/std::nullopt,
               /*trackMetadata=*/false, /*trackPreviousValues=*/std::nullopt,
               /*ignoreEmptyUpdates=*/false);
}

}  // namespace dz::engine
