/*
 * Names each column type in lowercase, falling back to "text" for a value outside the enum.
 */
#include "engine/db/column.h"

namespace dz::engine {

std::string_view toString(ColumnData type) {
  switch (type) {
    case ColumnData::text:
      return "text";
    case ColumnData::integer:
      return "integer";
    case ColumnData::real:
      return "real";
  }
  return "text";
}

}  // namespace dz::engine
