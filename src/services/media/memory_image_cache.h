#pragma once
// MemoryImageCache: decoded images by key, bounded by a count and a total cost (the bitmaps'
// bytes, at least 1 each); the least recently used entries go first. Safe from any thread.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/image_codec.h"

namespace dz::services {

class MemoryImageCache {
 public:
  MemoryImageCache(std::size_t countLimit, std::size_t costLimit)
      : countLimit_(countLimit), costLimit_(costLimit) {}

  std::shared_ptr<const platform::Image> get(const std::string& key);
  void put(const std::string& key, std::shared_ptr<const platform::Image> image);
  void clear();

  std::size_t count() const;
  std::size_t totalCost() const;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const platform::Image> image;
    std::size_t cost;
  };
  void evictLocked();

  const std::size_t countLimit_;
  const std::size_t costLimit_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t totalCost_ = 0;
};

}  // namespace dz::services
