// The editors' new and tidied rows; the rules live in the domain model.
#include "model/editor_drafts.h"
#include "model/product_form.h"
#include "store/synced_rows.h"

namespace dz::store {

SyncedProduct SyncedProduct::newDraft() { return model::newProductDraft<SyncedProduct>(); }

SyncedProduct SyncedProduct::normalized() const { return model::normalizedProduct(*this); }

SyncedCustomer SyncedCustomer::newDraft() { return model::newCustomerDraft<SyncedCustomer>(); }

SyncedCategory SyncedCategory::newDraft() { return model::newCategoryDraft<SyncedCategory>(); }

}  // namespace dz::store
