/*
 * Turns an error code into the fixed text that what() returns, and keeps the code for callers to
 * compare.
 */
#include "store/commerce_store_error.h"

namespace dz::store {
namespace {

const char* describe(CommerceStoreError::Code code) {
  switch (code) {
    case CommerceStoreError::Code::missingBoundLocation:
      return "CommerceStoreError.missingBoundLocation";
  }
  return "CommerceStoreError";
}

}  // namespace

CommerceStoreError::CommerceStoreError(Code code) : std::runtime_error(describe(code)), code_(code) {}

}  // namespace dz::store
