#pragma once
// Building blocks for the equality and hashing of domain values: texts by canonical
// equivalence, doubles with 0.0 and -0.0 hashing alike, optionals and lists field by field.
// Pure functions; safe from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "model/unicode_text.h"

namespace dz::model {

// Equality of optional texts: both absent, or both present and canonically equal.
inline bool canonicalEqualsOptional(const std::optional<std::string>& a,
                                    const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a.has_value() || canonicalEquals(*a, *b);
}

// Accumulates field hashes in order into one value.
class ValueHasher {
 public:
  ValueHasher& add(const std::string& text) {
    boost::hash_combine(seed_, canonicalHash(text));
    return *this;
  }
  ValueHasher& add(double value) {
    // 0.0 == -0.0, so both must hash alike.
    boost::hash_combine(seed_, value == 0.0 ? 0.0 : value);
    return *this;
  }
  ValueHasher& add(bool value) {
    boost::hash_combine(seed_, value);
    return *this;
  }
  ValueHasher& add(std::int64_t value) {
    boost::hash_combine(seed_, value);
    return *this;
  }
  template <typename E>
    requires std::is_enum_v<E>
  ValueHasher& add(E value) {
    boost::hash_combine(seed_, static_cast<std::underlying_type_t<E>>(value));
    return *this;
  }
  template <typename T>
  ValueHasher& add(const std::optional<T>& value) {
    boost::hash_combine(seed_, value.has_value());
    if (value) add(*value);
    return *this;
  }
  template <typename T>
  ValueHasher& add(const std::vector<T>& values) {
    boost::hash_combine(seed_, values.size());
    for (const auto& value : values) boost::hash_combine(seed_, std::hash<T>{}(value));
    return *this;
  }
  std::size_t value() const { return seed_; }

 private:
  std::size_t seed_ = 0;
};

}  // namespace dz::model
