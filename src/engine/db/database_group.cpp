/*
 * Keeps a list of groups, each with a count of its handles, behind one mutex. registerGroup()
 * finds or creates an entry and hands out an ActiveDatabaseGroup; when that handle is destroyed or
 * overwritten it reports back through a weak pointer, and the entry goes when its count reaches
 * zero.
 */
#include "engine/db/database_group.h"

#include <algorithm>

namespace dz::engine {

namespace {

constexpr const char* kMultipleInstancesWarning =
    "Multiple Darireru instances for the same database have been detected.\n"
    "This can cause unexpected results.\n"
    "Please check your Darireru client instantiation logic if this is not intentional.";

}  // namespace

ActiveDatabaseGroup& ActiveDatabaseGroup::operator=(ActiveDatabaseGroup&& other) noexcept {
  if (this != &other) {
    // The old share is given up before the new one is taken over. Without the check above, a
    // self-assignment would release the very group the handle should keep.
    release();
    data_ = std::move(other.data_);
    collection_ = std::move(other.collection_);
  }
  return *this;
}

ActiveDatabaseGroup::~ActiveDatabaseGroup() { release(); }

void ActiveDatabaseGroup::release() {
  // A moved-from handle has no data, which keeps one share from being counted down twice.
  if (!data_) return;
  // The registry may be gone already, as with an in-memory database; then there is no count to
  // lower. data_ is reset only afterwards, because the registry finds the entry by the address of
  // this object.
  if (auto collection = collection_.lock()) collection->release(*data_);
  data_.reset();
}

std::shared_ptr<DatabaseGroupCollection> DatabaseGroupCollection::shared() {
  // A function-local static is initialised exactly once even under concurrent first calls.
  static const std::shared_ptr<DatabaseGroupCollection> instance = makePrivate();
  return instance;
}

std::shared_ptr<DatabaseGroupCollection> DatabaseGroupCollection::makePrivate() {
  return std::make_shared<DatabaseGroupCollection>(ConstructionKey());
}

ActiveDatabaseGroup DatabaseGroupCollection::registerGroup(const std::string& identifier,
                                                           LoggerProtocol& logger) {
  // Search, count and insertion happen under one lock, so two threads that register the same new
  // identifier cannot each create a coordinator.
  auto data = groups_.withLock([&](std::vector<Entry>& groups) {
    auto found = std::find_if(groups.begin(), groups.end(), [&](const Entry& entry) {
      return entry.data->identifier == identifier;
    });
    if (found != groups.end()) {
      logger.warning(kMultipleInstancesWarning, "DatabaseGroupCollection");
      ++found->handles;
      return found->data;
    }
    auto created = std::make_shared<ActiveDatabaseGroupData>(identifier,
                                                             std::make_shared<SyncCoordinator>());
    groups.push_back(Entry{created, 1});
    return created;
  });
  return ActiveDatabaseGroup(std::move(data), weak_from_this());
}

std::size_t DatabaseGroupCollection::groupCount() {
  return groups_.withLock([](std::vector<Entry>& groups) { return groups.size(); });
}

void DatabaseGroupCollection::release(const ActiveDatabaseGroupData& data) {
  groups_.withLock([&](std::vector<Entry>& groups) {
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const Entry& entry) { return entry.data.get() == &data; });
    // With two handles the count goes 2, 1, 0, and the second release erases the entry.
    if (found != groups.end() && --found->handles == 0) groups.erase(found);
  });
}

}  // namespace dz::engine
