/*
 * Builds statement lines and defines when two are equal and how they hash. Equality and hash cover
 * the same fields and must change together: lines that compare equal have to give the same hash,
 * or hashed containers lose them.
 */
#include "model/ledger.h"

#include <utility>

#include <boost/container_hash/hash.hpp>

#include "model/unicode_text.h"
#include "model/value_hashing.h"

namespace dz::model {

LedgerEntry::LedgerEntry(std::string type, std::string date, double amount, std::string ref,
                         std::int64_t count, std::string method, bool pending, double balAfter)
    : id_(randomUuid()),
      type_(std::move(type)),
      date_(std::move(date)),
      amount_(amount),
      ref_(std::move(ref)),
      count_(count),
      method_(std::move(method)),
      pending_(pending),
      balAfter_(balAfter) {}

bool operator==(const LedgerEntry& a, const LedgerEntry& b) {
  // The id comes first and settles most comparisons of separately built lines before any text is
  // compared.
  return a.id_ == b.id_ && canonicalEquals(a.type_, b.type_) &&
         canonicalEquals(a.date_, b.date_) && a.amount_ == b.amount_ &&
         canonicalEquals(a.ref_, b.ref_) && a.count_ == b.count_ &&
         canonicalEquals(a.method_, b.method_) && a.pending_ == b.pending_ &&
         a.balAfter_ == b.balAfter_;
}

}  // namespace dz::model

std::size_t std::hash<dz::model::LedgerEntry>::operator()(
    const dz::model::LedgerEntry& entry) const {
  // The id's 16 bytes seed the hash, and the remaining fields are mixed in as one value.
  std::size_t seed = boost::hash_range(entry.id().begin(), entry.id().end());
  boost::hash_combine(seed, dz::model::ValueHasher()
                                .add(entry.type())
                                .add(entry.date())
                                .add(entry.amount())
                                .add(entry.ref())
                                .add(entry.count())
                                .add(entry.method())
                                .add(entry.pending())
                                .add(entry.balAfter())
                                .value());
  return seed;
}

std::size_t std::hash<dz::model::Ageing>::operator()(const dz::model::Ageing& ageing) const {
  // The order of the buckets counts, so equal amounts in different buckets are told apart.
  return dz::model::ValueHasher()
      .add(ageing.b0)
      .add(ageing.b30)
      .add(ageing.b60)
      .add(ageing.b90)
      .value();
}
