/*
 * Keeps a recency-ordered list for eviction and a hash index of iterators into it for lookup, both
 * changed together under one mutex.
 */
#include "services/media/memory_image_cache.h"

#include <algorithm>

namespace dz::services {

std::shared_ptr<const platform::Image> MemoryImageCache::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  // splice relinks the node without invalidating its iterator, so the index needs no update.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->image;
}

void MemoryImageCache::put(const std::string& key, std::shared_ptr<const platform::Image> image) {
  if (!image) return;
  const std::size_t cost = std::max<std::size_t>(image->byteCount(), 1);
  std::lock_guard lock(mutex_);
  // The old entry's cost comes off first; otherwise replacing a key would count it twice.
  if (auto found = index_.find(key); found != index_.end()) {
    totalCost_ -= found->second->cost;
    entries_.erase(found->second);
    index_.erase(found);
  }
  entries_.push_front(Entry{key, std::move(image), cost});
  index_[key] = entries_.begin();
  totalCost_ += cost;
  evictLocked();
}

void MemoryImageCache::evictLocked() {
  // An image over the cost limit evicts everything, itself included: with limit 100, adding 150 to
  // 40 goes 190, 150, 0.
  while (!entries_.empty() && (entries_.size() > countLimit_ || totalCost_ > costLimit_)) {
    auto& last = entries_.back();
    totalCost_ -= last.cost;
    index_.erase(last.key);
    entries_.pop_back();
  }
}

void MemoryImageCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
  totalCost_ = 0;
}

std::size_t MemoryImageCache::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t MemoryImageCache::totalCost() const {
  std::lock_guard lock(mutex_);
  return totalCost_;
}

}  // namespace dz::services
