// Administration of the catalogue and the customers: categories, customers and products, each
// change one write transaction whose outcome the editor learns (it closes only on success).
#include "model/money_amount.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/write_outcome.h"
#include "store/commerce_store_error.h"

namespace dz::state {

namespace asio = boost::asio;

namespace {

// The common end of every administration action: on success the queue count and the success
// toast, on failure the failure toast.
asio::awaitable<bool> finishAdminWrite(AppState& state, bool committed,
                                       const std::string& success, const std::string& failure) {
  if (!committed) {
    state.showToast(failure);
    co_return false;
  }
  co_await refreshQueueCountAfterWrite(state, /*renotifyOnFailure=*/true);
  state.showToast(success);
  co_return true;
}

}  // namespace

asio::awaitable<bool> AppState::saveCategory(store::SyncedCategory category, bool isNew) {
  auto self = shared_from_this();
  auto write = isNew ? store->insertCategory(std::move(category))
                     : store->updateCategory(std::move(category));
  const bool committed = co_await commitWrite(std::move(write));
  co_return co_await finishAdminWrite(*this, committed,
                                      isNew ? "تمت إضافة التصنيف" : "تم تحديث التصنيف",
                                      "تعذّر حفظ التصنيف");
}

asio::awaitable<bool> AppState::deleteCategory(store::SyncedCategory category) {
  auto self = shared_from_this();
  if (!category.key.empty()) {
    for (const auto& product : model::catalogProducts()) {
      if (product.cat == category.key) {
        showToast("أعد تصنيف المنتجات المرتبطة أولاً");
        co_return false;
      }
    }
  }
  const bool committed = co_await commitWrite(store->deleteCategory(category.id));
  co_return co_await finishAdminWrite(*this, committed, "تم حذف التصنيف", "تعذّر حذف التصنيف");
}

asio::awaitable<bool> AppState::saveCustomer(store::SyncedCustomer customer, bool isNew) {
  auto self = shared_from_this();
  auto write = isNew ? store->insertCustomer(std::move(customer))
                     : store->updateCustomer(std::move(customer));
  const bool committed = co_await commitWrite(std::move(write));
  co_return co_await finishAdminWrite(*this, committed,
                                      isNew ? "تمت إضافة الزبون" : "تم تحديث الزبون",
                                      "تعذّر حفظ الزبون");
}

asio::awaitable<bool> AppState::deleteCustomer(std::string customerId) {
  auto self = shared_from_this();
  const bool committed = co_await commitWrite(store->deleteCustomer(std::move(customerId)));
  co_return co_await finishAdminWrite(*this, committed, "تم حذف الزبون", "تعذّر حذف الزبون");
}

asio::awaitable<bool> AppState::saveProduct(store::SyncedProduct product, bool isNew) {
  auto self = shared_from_this();
  // A price that cannot be read is not written back as a figure, and a price past what a sum of
  // money holds would leave the product unreadable on every device: neither is written.
  if (!product.price) {
    showToast(kAmountUnreadable);
    co_return false;
  }
  if (!model::isMoneyAmount(*product.price)) {
    showToast(kToastAmountTooLarge);
    co_return false;
  }
  const auto failure =
      co_await tryWrite(store->saveProduct(std::move(product), isNew, storeLocationId()));
  // The scanner puts a new product in the catalogue at once; a read from before the write must
  // not take it out again.
  if (!failure) rereadCatalogAfterWrite();
  bool storeError = false;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const store::CommerceStoreError&) {
      storeError = true;  // no store location known yet
    } catch (...) {
    }
  }
  co_return co_await finishAdminWrite(
      *this, failure == nullptr, isNew ? "تمت إضافة المنتج" : "تم تحديث المنتج",
      storeError ? "انتظر مزامنة مواقع المخزون ثم أعد المحاولة" : "تعذّر حفظ المنتج");
}

asio::awaitable<bool> AppState::deleteProduct(store::SyncedProduct product) {
  auto self = shared_from_this();
  const bool committed = co_await commitWrite(store->deleteProduct(product.id));
  if (committed) {
    rereadCatalogAfterWrite();
    // The photo of a product that no longer exists has nowhere to go: drop it and its retries.
    productPhotoUploads().forgetProduct(product.id);
  }
  co_return co_await finishAdminWrite(*this, committed, "تم حذف المنتج", "تعذّر حذف المنتج");
}

}  // namespace dz::state
