#pragma once
// AppState: the one long-lived state object between the screens and everything beneath them.
// Screens read its published properties and call its operations; it owns the commerce store,
// the sign-in model, the image and logo stores, the network monitor, the handles of every
// background task it starts and the in-memory mirrors of the synced tables.
//
// Main executor only: every property is read and written there and every operation runs there,
// suspending only while it awaits a service. Make it with create() on the main executor and hold
// it by shared_ptr; its tasks hold it weakly (toast removal and the start task strongly, for
// their short lives). Releasing it cancels nothing and writes no preferences.
//
// Published properties notify their observers after every assignment, also when the value is
// unchanged; the preference observers (tenant, logo, tabs, last sync, purchase permission,
// console mode) are attached by create() after the initialiser, so restoring the preferences
// writes nothing back. Edit a map or list in place with `mutate`, which still notifies.
//
// Operations are grouped by area below; each area's member functions are defined in their own
// file (app_state_<area>.cpp).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "engine/async/published.h"
#include "engine/async/run_blocking.h"
#include "engine/async/task_handle.h"
#include "engine/db/backend_connector.h"
#include "model/catalog_sort.h"
#include "model/domain_types.h"
#include "model/identifiers.h"
#include "model/ledger.h"
#include "model/tenant_settings.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "services/auth/auth_service.h"
#include "services/media/image_precacher.h"
#include "services/media/logo_store.h"
#include "services/media/pending_photos.h"
#include "services/media/product_image_store.h"
#include "services/net/network_monitor.h"
#include "state/cheque_photos.h"
#include "state/idle_memory_release.h"
#include "state/product_photo_uploads.h"
#include "state/receipt_snapshot.h"
#include "state/runtime.h"
#include "state/session_wipe.h"
#include "store/commerce_store.h"

namespace dz::state {

// Preference keys of the app state (the per-rep purchase key is the prefix plus the rep id).
inline constexpr const char* kTenantLogoKey = "dazoruCommerce.tenant.logo";
inline constexpr const char* kOpenTabsKey = "dazoruCommerce.openTabs";
inline constexpr const char* kActiveTabKey = "dazoruCommerce.active";
inline constexpr const char* kLastSyncKey = "dazoruCommerce.lastSync";
inline constexpr const char* kLastFulfillmentModeKey = "dazoruCommerce.lastFulfillmentMode";
inline constexpr const char* kCatalogSortKey = "dazoruCommerce.catalogSort";
inline constexpr const char* kCanPurchaseKeyPrefix = "dazoruCommerce.canPurchase.";
inline constexpr const char* kLegacyCartsKey = "dazoruCommerce.carts";

// What `lastSync` shows before the first completed sync.
inline constexpr const char* kNeverSynced = "\u2014";  // —

// How long a toast stays up.
inline constexpr std::chrono::milliseconds kToastLifetime{2600};

// True exactly while the console is in move mode; the window's accent hue follows it (195
// while moving stock, 50 while selling). False until the console first switches. Main
// executor only.
bool moveModeActive();

// The unified log of the app state: subsystem "dazoru.platform.commerce", category "AppState".
const platform::Log& appStateLog();

// The handles of the app state's long-running tasks, one slot per task; AppState inherits them,
// so they read as its own members. Every slot must be in endTasks' list (app_state_tasks.cpp);
// a slot added here and not there does not compile. Main executor only.
struct AppTaskSlots {
  using TaskSlot = std::optional<engine::TaskHandle<void>>;

  TaskSlot syncStatusTask;
  TaskSlot crudQueueTask;
  TaskSlot autoRetryTask;
  TaskSlot autoSyncTask;
  TaskSlot manualSyncTask;
  TaskSlot catalogSyncTask;
  TaskSlot locationSyncTask;
  TaskSlot inventoryCacheSyncTask;
  TaskSlot lotSyncTask;
  TaskSlot categorySyncTask;
  TaskSlot tierSyncTask;
  TaskSlot routeSyncTask;
  TaskSlot settingsSyncTask;
  TaskSlot customerSyncTask;
  TaskSlot orderSyncTask;
  TaskSlot paymentSyncTask;
};

class AppState : public std::enable_shared_from_this<AppState>, public AppTaskSlots {
  struct Private {};

 public:
  // ---- Nested types

  // Which console the shell shows: order taking or stock transfer.
  enum class ConsoleMode { sell, move };

  // Load state of the product, customer and category mirrors.
  enum class SyncLoad { loading, loaded, failed };

  // Raised when a payment leaves a remainder on an order.
  struct ForgivenessPrompt {
    model::Uuid id{};
    model::Order order;
    std::string shopId;
    double residual = 0;
  };

  // Raised after an order edit when the order's latest linked payment equalled the old total
  // and the new total differs from it.
  struct PaymentAdjustPrompt {
    model::Uuid id{};
    model::Payment payment;
    std::string shopId;
    double newTotal = 0;
  };

  template <typename K, typename V>
  using Map = std::map<K, V>;
  using TaskSlot = AppTaskSlots::TaskSlot;

  // Builds the state over `store` (Initialiser below) on the main executor of `runtime`, then
  // attaches the observers; with `autoStart` it launches start() in a main-executor task and
  // returns without waiting for it. Must be called on the main executor.
  static std::shared_ptr<AppState> create(AppRuntime runtime,
                                          std::shared_ptr<store::CommerceStore> store,
                                          bool autoStart = true);

  AppState(Private, AppRuntime runtime, std::shared_ptr<store::CommerceStore> store);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // ---- The runtime seams

  const boost::asio::any_io_executor& mainExecutor() const { return runtime_.mainExecutor; }
  model::Instant now() const { return runtime_.now(); }
  Sleeper& sleeper() const { return *runtime_.sleeper; }
  const AppRuntime& runtime() const { return runtime_; }

  // Stores `edit(value)` of a published property in place and notifies its observers once.
  template <typename T, typename Edit>
  static void mutate(engine::Published<T>& property, Edit&& edit) {
    T value = property.get();
    std::forward<Edit>(edit)(value);
    property.set(std::move(value));
  }

  // ---- Services and their plumbing (declared first: the initialiser builds them in this order)

  const std::shared_ptr<platform::Preferences> ud;
  const std::unique_ptr<services::NetworkMonitor> netMonitor;
  const std::shared_ptr<services::auth::AuthService> auth;
  const std::shared_ptr<services::ProductImageStore> productImages;
  const std::shared_ptr<services::CommerceLogoStore> commerceLogos;
  const std::shared_ptr<store::CommerceStore> store;
  const services::ProductImagePendingStore productImagePending;
  // Built by start(); the sync engine uploads through it.
  std::shared_ptr<engine::DarireruBackendConnectorProtocol> connector;
  // The reachability subscription; replacing it ends the previous one.
  boost::signals2::scoped_connection netCancellable;

  // ---- Session and identity

  engine::Published<std::optional<std::string>> currentAgentId;
  engine::Published<bool> sessionReady{false};
  engine::Published<bool> canPurchase{false};  // observer: stored per current rep

  // Made on first use: downloads at most four images at a time through productImages and
  // reports its progress into imageCacheTotal and imageCacheRemaining.
  services::ProductImagePrecacher& imagePrecacher();

  // ---- Tenant and logo

  engine::Published<model::TenantSettings> tenant;          // observer: persistTenant
  engine::Published<std::optional<std::string>> logoData;  // observer: persistLogoData
  engine::Published<std::optional<store::SyncedSettings>> commerceSettings;
  std::optional<std::string> lastLogoPath;    // logo path of the newest settings row
  std::optional<std::string> loadedLogoPath;  // logo path whose image is in logoData

  // ---- Tabs and shell

  engine::Published<std::vector<std::string>> openTabs;  // observer: stored as a JSON array
  engine::Published<std::string> activeTab;              // observer: stored as text
  engine::Published<Map<std::string, std::string>> sections;
  engine::Published<ConsoleMode> consoleMode{ConsoleMode::sell};  // observer: moveModeActive
  engine::Published<std::vector<model::Toast>> toasts;
  // Set by the brand-mark button of the settings and customer consoles as they close; the shell
  // clears it and opens its context menu. False at start and after a reset.
  engine::Published<bool> pendingContextMenu{false};

  // ---- Carts and the order being built

  engine::Published<Map<std::string, Map<std::string, std::int64_t>>> carts;
  engine::Published<Map<std::string, Map<std::string, std::string>>> cartNotes;
  engine::Published<Map<std::string, std::string>> cartOrderNotes;
  engine::Published<Map<std::string, double>> discounts;
  engine::Published<Map<std::string, Map<std::string, double>>> priceOverrides;
  engine::Published<Map<std::string, std::string>> cartSourceByShop;
  engine::Published<Map<std::string, Map<std::string, std::string>>> lineSourceOverrideByShop;
  // The last queued cart save of each customer; saves of one customer run one after another.
  Map<std::string, engine::TaskHandle<void>> cartWriteChains;
  // The cart a customer's queued save will write, while that save is the chain's last write and
  // has not started: a later edit only replaces it, so a burst of edits costs one write of the
  // latest cart. The save takes it over when it starts.
  struct QueuedCartSave {
    Map<std::string, std::int64_t> cart;
    Map<std::string, std::string> notes;
  };
  Map<std::string, std::shared_ptr<QueuedCartSave>> queuedCartSaves;
  // The order date on screen: the business day the state put there, or the rep's choice. A
  // date the state put there follows the business day (see chosenDraftOrderDate).
  engine::Published<std::string> draftOrderDate;
  engine::Published<model::FulfillmentMode> draftFulfillmentMode{model::FulfillmentMode::van};
  // Last unit price sold per customer and product; emptied whenever the orders are rebuilt.
  Map<std::string, Map<std::string, double>> lastSoldMapCache;
  // The ledgers customerLedger built, all made at one set of inputs: the versions of the orders
  // and payments mirrors and of the catalogue registry, and the start of the day; a change of
  // any of them drops them all.
  struct LedgerCache {
    std::uint64_t ordersVersion = 0;
    std::uint64_t paymentsVersion = 0;
    std::uint64_t productsVersion = 0;
    model::Instant startOfToday{};
    Map<std::string, std::shared_ptr<const model::Ledger>> byShop;  // null: refused
  };
  mutable std::optional<LedgerCache> ledgerCache;

  // ---- Catalogue filters

  engine::Published<Map<std::string, std::string>> catalogSearchByShop;
  engine::Published<Map<std::string, std::string>> catalogCategoryByShop;
  engine::Published<Map<std::string, model::CatalogSort>> catalogSortByShop;
  model::CatalogSort persistedCatalogSort = model::CatalogSort::category;

  // The active customer's search text; empty when it has none.
  std::string catalogSearch() const;
  // The active customer's category key; "all" when it has none.
  std::string catalogCategory() const;
  // The active customer's order, else the persisted one.
  model::CatalogSort catalogSort() const;
  // Stores `sort` for the active customer (under "" when none is active), makes it the
  // persisted order and writes its text under "dazoruCommerce.catalogSort".
  void setCatalogSort(model::CatalogSort sort);

  // ---- Stock transfer

  engine::Published<Map<std::string, std::int64_t>> loadDraft;
  engine::Published<std::string> loadSourceLocationId;
  engine::Published<std::string> loadTargetLocationId;
  engine::Published<std::set<std::string>> loadSelectedOrderIds;
  engine::Published<bool> vanLoadCommitting{false};

  // ---- Mirrors of the synced data and their load state

  engine::Published<Map<std::string, std::vector<model::Order>>> sessionOrders;
  engine::Published<Map<std::string, std::vector<model::Payment>>> sessionPayments;
  // The platform's number behind each order of sessionOrders, at the same customer and position:
  // a new number template renumbers the mirror from these, without keeping the order rows (a
  // long history's rows would hold tens of megabytes).
  Map<std::string, std::vector<std::optional<std::int64_t>>> lastOrderNumbers;
  std::vector<store::PaymentSyncRow> lastPaymentRows;
  // Returns what the orders and payments mirrors' rebuilds freed to the system once the app has
  // been idle for three seconds: while sales follow each other it stays out of their way.
  IdleMemoryRelease historyMemoryRelease{engine::blockingExecutor(), std::chrono::seconds(3)};
  engine::Published<Map<std::string, model::InvInfo>> syncedInventory;
  engine::Published<std::vector<store::SyncedLocation>> syncedLocations;
  engine::Published<std::vector<store::InventoryCacheRow>> inventoryCache;
  engine::Published<std::vector<store::InventoryLotRow>> inventoryLots;
  engine::Published<Map<std::string, store::ProductAvailability>> availabilityByProduct;
  engine::Published<std::vector<store::SyncedProduct>> syncedProducts;
  engine::Published<Map<std::string, std::int64_t>> reorderByProduct;
  engine::Published<std::vector<store::SyncedCustomer>> syncedCustomers;
  engine::Published<std::vector<store::SyncedCategory>> syncedCategories;
  engine::Published<Map<std::string, std::string>> tierNameByKey;
  engine::Published<Map<std::string, std::string>> routeNameById;
  engine::Published<SyncLoad> catalogLoad{SyncLoad::loading};
  engine::Published<SyncLoad> customerLoad{SyncLoad::loading};
  engine::Published<SyncLoad> categoryLoad{SyncLoad::loading};
  bool legacyLedgerMigrationStarted = false;

  // ---- Start-up

  engine::Published<bool> isStoreReady{false};
  engine::Published<bool> storeLoadFailed{false};

  // ---- Sync state

  engine::Published<std::int64_t> queueCount{0};
  engine::Published<std::string> lastSync;  // observer: stored as text
  engine::Published<bool> online{false};
  engine::Published<bool> reachable{true};
  engine::Published<bool> connecting{false};
  engine::Published<bool> syncWillAutoRetry{false};
  engine::Published<std::optional<std::string>> lastSyncError;
  engine::Published<std::int64_t> pendingDeadLetterCount{0};
  std::int64_t deadLetterCountGeneration = 0;
  std::optional<std::chrono::sys_seconds> lastSyncedAtSeen;
  std::int64_t autoRetryAttempt = 0;

  // ---- Product images

  engine::Published<std::int64_t> imageCacheTotal{0};
  engine::Published<std::int64_t> imageCacheRemaining{0};
  std::set<std::pair<std::string, std::string>> lastImageRefs;  // (product id, image path)
  Map<std::string, engine::TaskHandle<void>> productImageBackoffTasks;

  // ---- Results of the last placement and open prompts

  engine::Published<std::optional<ReceiptSnapshot>> lastConfirmedReceipt;
  engine::Published<std::optional<std::string>> lastPlacedOrderId;
  engine::Published<std::optional<std::string>> lastPlacedShopId;
  engine::Published<std::optional<model::OrderStatus>> lastPlacedStatus;
  engine::Published<std::optional<ForgivenessPrompt>> pendingForgiveness;
  engine::Published<std::optional<PaymentAdjustPrompt>> pendingPaymentAdjust;

  // ---- Task handles: the slots are AppTaskSlots (above), each cancelled before it is replaced

  // Ends every task the state keeps a handle of, in an order where no ended task can start
  // another: the reachability subscription first, then the sync-status watch, the upload-queue
  // watch, the scheduled retry, the automatic and manual sync runs, the table watches, the cart
  // write chains and the product photo retries. A start-up still running is awaited before
  // anything is cancelled, so the watches it starts are ended too. Cancelling lets a store call
  // already running reach its commit or rollback, and a queued cart save still runs; the
  // operation completes once every ended task has finished, and ends again whatever those
  // tasks started meanwhile (a retry, a lot watch). When it completes every task slot is empty,
  // and so are cartWriteChains and productImageBackoffTasks, and reachability no longer reaches
  // the state (start() subscribes again). Nothing else changes: published values stay, the
  // engine stays connected, the database open, and toast removals run on.
  // Main executor only; calling it again, or while it runs, is harmless.
  boost::asio::awaitable<void> endTasks();

  // ---- Logout hooks: replace the wipe's erase steps when set

  std::function<boost::asio::awaitable<void>()> eraseLocalDataOverride;
  std::function<void()> eraseDiskCachesOverride;

  // ---- Toasts

  // Appends a toast with a new id and removes it kToastLifetime later (also when that wait is
  // cancelled). Equal texts make separate toasts; the list has no bound.
  void showToast(const std::string& text);
  // showToast, unless a toast of the same text is on screen: a burst of equal failures shows
  // one toast.
  void showToastOnce(const std::string& text);

  // ---- Start-up (app_state_startup.cpp)

  // Brings the state to life, in order: clears storeLoadFailed, builds the connector, drops the
  // queued purchase operations of older versions (a toast gives their number), connects the
  // engine when the session is ready, starts the table watches, removes the legacy cart key and
  // the stale demo carts, starts watching reachability and runs the initial load. Success sets
  // isStoreReady and resumes the pending photo uploads; failure sets storeLoadFailed and shows
  // "تعذّر تحميل البيانات". At most two toasts: the watches that fail while it runs, or after its
  // load failed, show none of their own. Never fails.
  boost::asio::awaitable<void> start();
  // Loads carts, settings, orders, payments and the two queue counts; does nothing once the store
  // is ready. Throws the first failing load (an unreadable dead-letter count reads as 0).
  boost::asio::awaitable<void> initialLoad();
  // Runs start() again, only from the failed state.
  void retryStoreLoad();
  // Takes a new reachability value: publishes it and, when reachable, resumes sync and
  // refreshes the product images and the logo.
  boost::asio::awaitable<void> applyReachability(bool value);
  // The connector's token provider: the unlocked rep and an access token for it; nothing while
  // no rep is unlocked or a wipe holds the session. A session the platform ended locks the rep
  // and fails with AuthError::sessionExpired. Callable from any thread; it runs on the main
  // executor.
  services::AccessTokenProvider connectorTokenProvider();

  // ---- Watches and mirrors (app_state_watches.cpp, app_state_ledger_watches.cpp)
  //
  // Each watch task iterates one watched query of the store and replaces its mirror whole with
  // every result. A failure other than a cancellation ends the task for good: it is logged as
  // "<table> watch failed: <error>", sets the loop's load state to failed, and for the
  // catalogue, customers, categories, orders and payments shows a toast. A cancelled watch ends
  // silently. Nothing restarts a task but start-up or a screen's retry.

  // Emitted once after the catalogue, location, inventory-cache, category and customer appliers
  // (besides the notifications of the properties they assign).
  boost::signals2::signal<void()> objectChanged;

  // Cancels the task held in `slot`, starts `body` in a new main-executor task that holds the
  // state weakly (and strongly once running), and keeps its handle in `slot`.
  void startWatchTask(TaskSlot& slot, boost::asio::awaitable<void> (AppState::*body)());
  // The same, first setting the load state to loading.
  void restartCatalogWatch();
  void restartCategoryWatch();
  void restartCustomerWatch();
  // Starts all eleven watches in start-up order.
  void startWatchTasks();
  // After a committed product write: replaces a running catalogue watch (its load state stays),
  // so that rows it read before the commit never overwrite what the write put in place.
  void rereadCatalogAfterWrite();

  // The watch loops (task bodies).
  boost::asio::awaitable<void> runCatalogSync();
  boost::asio::awaitable<void> runLocationSync();
  boost::asio::awaitable<void> runInventoryCacheSync();
  boost::asio::awaitable<void> runLotSync();
  boost::asio::awaitable<void> runCategorySync();
  boost::asio::awaitable<void> runTierSync();
  boost::asio::awaitable<void> runRouteSync();
  boost::asio::awaitable<void> runSettingsSync();
  boost::asio::awaitable<void> runCustomerSync();
  boost::asio::awaitable<void> runOrderSync();
  boost::asio::awaitable<void> runPaymentSync();

  // The appliers: each replaces its mirrors and what derives from them, synchronously.
  void applyCatalogRows(std::vector<store::SyncedProduct> rows);
  void applyLocationRows(std::vector<store::SyncedLocation> rows);
  void applyInventoryCacheRows(std::vector<store::InventoryCacheRow> rows);
  void applyLotRows(std::vector<store::InventoryLotRow> rows);
  void applyCategoryRows(std::vector<store::SyncedCategory> rows);
  void applyTierRows(std::vector<store::SyncedTier> rows);
  void applyRouteRows(std::vector<store::SyncedRoute> rows);
  // Merges the store settings row into the tenant (nothing for no row), regroups the orders or
  // payments whose number template changed, and applies the row's logo path.
  void applySyncedSettings(const std::optional<store::SyncedSettings>& row);
  void applyCustomerRows(std::vector<store::SyncedCustomer> rows);
  void applyOrderRows(std::vector<store::OrderLineRow> rows);
  void applyPaymentRows(std::vector<store::PaymentSyncRow> rows);
  // The same as applyOrderRows and applyPaymentRows, with the grouping done on the blocking
  // pool so that a long history does not hold the main executor: the mirrors change in one turn
  // once it is grouped (again, when the number template changed meanwhile). A task cancelled
  // while its rows are grouped changes nothing.
  boost::asio::awaitable<void> applyOrderRowsInBackground(std::vector<store::OrderLineRow> rows);
  boost::asio::awaitable<void> applyPaymentRowsInBackground(
      std::vector<store::PaymentSyncRow> rows);

  // Binds the device to the first active "store" location (else the first active one) while
  // tenant.boundLocationId is empty.
  void bindDefaultLocationIfNeeded();
  // Rewrites stock (positive stock over all locations) and inventoryId (the first cache row at
  // the sales location) of every product.
  void refreshProductStock();
  // Records the synced logo path; a new path drops the current logo, then refreshLogo.
  void applyLogoPath(const std::string& path);
  // Fetches the logo for `path` when the session is ready and it is not the one loaded; an
  // answer that arrives after the synced path moved on is dropped.
  void refreshLogo(const std::string& path);
  // Hands the catalogue's images to the precacher when their set changed (or when forced); while
  // unreachable only counts the missing ones.
  void refreshProductImages(bool force);

  // The name of a pricing tier: the key itself when it has no name; "" for "".
  std::string tierName(const std::string& key) const;
  // The name of a route; "" when unknown.
  std::string routeName(const std::string& id) const;

  // Moves the legacy ledger onto the synced tables once; a false answer or a failure clears
  // legacyLedgerMigrationStarted so that the next catalogue result tries again.
  boost::asio::awaitable<void> runLegacyLedgerMigration();

  // ---- Derived views (app_state_views.cpp): computed on demand from the mirrors, nothing cached

  // The unlocked rep's roster entry; nothing when no rep is unlocked or it is not in the roster.
  std::optional<services::auth::EnrolledRep> currentAgent() const;
  // The display name of a rep from the roster; empty for an empty or unknown id.
  std::string repName(const std::string& repId) const;
  // The active customer in the shop registry; nothing when none is active or it is unknown.
  std::optional<model::Shop> activeShop() const;
  // The active customer's cart, orders and payments; empty when there are none.
  Map<std::string, std::int64_t> activeCart() const;
  std::vector<model::Order> activeShopOrders() const;
  std::vector<model::Payment> activeShopPayments() const;
  // The customer's ledger (buildCustomerLedger) over the mirrors: built once for each change of
  // the orders, the payments, the catalogue or the day, and shared by every screen that shows
  // the customer, so that the hub, its overview and feed, the header's chip and strip, the
  // picker and the cart's banner show one balance from one build. Null when it is refused: an
  // order or a payment of the customer has no amount to show (ledgerAmount), and every screen
  // then says the balance cannot be read.
  std::shared_ptr<const model::Ledger> customerLedger(const std::string& shopId) const;
  // What the customer owes: customerLedger's balance; nullopt when it is refused.
  std::optional<double> balance(const std::string& shopId) const;
  // The customer's mirrored orders and payments, as a write about to be committed would change
  // them.
  using LedgerChange =
      std::function<void(std::vector<model::Order>& orders, std::vector<model::Payment>& payments)>;
  // True when the write that `change` stands for would make the balance of customer `shopId`
  // unreadable: customerLedger reads it now, and buildCustomerLedger over the mirrors as the
  // write leaves them refuses it (a running balance past what a sum of money holds). It is the
  // ledger every screen shows, so exactly what would become unreadable is refused where the rep
  // commits it. A ledger refused already refuses no write. Main executor only.
  bool balanceWouldPassBound(const std::string& shopId, const LedgerChange& change) const;
  // The number of units in the customer's cart.
  std::int64_t cart(const std::string& shopId) const;
  // The sync indicator: 0 synced, 1 uploads waiting, 2 connecting, 3 last sync failed, 4 ready
  // to sync, 5 offline.
  int syncPillState() const;
  // The location sales draw from: the device's bound location when it is a known active
  // location, else the first active "store" location, else the first active one, else "".
  std::string storeLocationId() const;
  // The product's quantity at storeLocationId(); 0 when unknown.
  std::int64_t storeStock(const std::string& productId) const;
  // The name of a location, active or not; empty when unknown.
  std::string locationName(const std::string& locationId) const;
  // The stock source of a customer's cart (the active customer's by default): its own non-empty
  // choice, else storeLocationId().
  std::string activeCartSource(const std::optional<std::string>& shopId = std::nullopt) const;
  // The stock source of one cart line: its override as stored (even ""), else the cart source.
  std::string lineSource(const std::string& productId,
                         const std::optional<std::string>& shopId = std::nullopt) const;
  // Sets (or with nothing removes) a line's source override; a customer left without overrides
  // loses its entry. Notifies once.
  void setLineSource(const std::optional<std::string>& locationId, const std::string& productId,
                     const std::optional<std::string>& shopId = std::nullopt);
  // True when a cart line with a positive quantity and a non-empty source needs more than the
  // inventory rows of its product at that source hold.
  bool cartHasStockShortage(const std::optional<std::string>& shopId = std::nullopt) const;

  // ---- Carts and open customer tabs (app_state_carts.cpp)
  //
  // Carts are edited in memory at once; each customer's saves, clears and placed orders then
  // reach the database one after another on that customer's write chain. Nothing here waits.
  // Every edit of a cart does nothing before the store is ready (isStoreReady).

  // A write queued on a customer's write chain: the store call and its success or failure
  // steps, run on the main executor. It should handle its own errors; anything escaping is
  // logged.
  using CartWrite = std::function<boost::asio::awaitable<void>(AppState&)>;

  // Queues `write` on the write chain of `shopId`: it starts once every write queued before for
  // that customer has finished (failed or not), and not at all when the state is gone by then.
  // Writes of different customers do not wait for each other. Returns at once.
  void enqueueCartWrite(const std::string& shopId, CartWrite write);

  // Sets the quantity of a product in the active cart; below 1 removes the line with its note
  // and price override. Saves the cart. A rise that leaves the cart holding more than amounts of
  // money (model::cartAmountsHeld) is refused with kToastAmountTooLarge; the cart stays as it was.
  void setQty(const std::string& productId, std::int64_t qty);
  // Adds one unit of a product to the active cart and saves it; refused as setQty's rise.
  void addToCart(const std::string& productId);
  // Makes `cart` and `notes` the cart of `shopId` and queues their save. Lines new to the cart
  // start at the customer's last sold price (held at the product's minimum) unless they have
  // an override. A failed save shows "تعذّر حفظ السلة" and puts the old cart back when nothing
  // has changed it since.
  void persistCart(const std::string& shopId, Map<std::string, std::int64_t> cart,
                   Map<std::string, std::string> notes);
  // Sets the order discount of the active cart (kept in memory only). A discount that is not an
  // amount of money is refused with kToastAmountTooLarge and the old one stays.
  void setDiscount(double discount);
  // The unit price typed for a product in the cart of `shopId` (default: the active tab).
  std::optional<double> priceOverride(const std::string& productId,
                                      const std::optional<std::string>& shopId = {}) const;
  // Sets or (with nullopt) removes a price override; a NaN or infinite price is ignored, and a
  // price that leaves the customer's cart holding more than amounts of money is refused with
  // kToastAmountTooLarge, the old price staying.
  void setPriceOverride(std::optional<double> price, const std::string& productId,
                        const std::optional<std::string>& shopId = {});
  // The product's minimum selling price; nullopt when it has none or is not in the catalogue.
  std::optional<double> minPrice(const std::string& productId) const;
  // Product → the price the customer last bought it at (memoised until the orders are rebuilt).
  Map<std::string, double> lastSoldPrice(const std::string& shopId);
  // Empties the active cart and queues the empty save; "تم تفريغ السلة" on success.
  void clearCart();
  // Chooses the customer of the order being built: moves the walk-in cart into theirs (when
  // `shopId` is not empty) and makes them the one open tab.
  void selectCustomer(const std::string& shopId);
  // Selects a customer, adding the record to the customer mirror first when it is not there,
  // so a customer created a moment ago can be chosen before the customers watch delivers it.
  void openShop(const store::SyncedCustomer& customer);
  // Closes a customer tab; closing the active one leaves no tab open. Carts stay.
  void closeCustomerTab(const std::string& shopId);

  // ---- Cart interface

  // ---- Placing an order (app_state_place_order.cpp)

  // Turns the active customer's cart into an order with `status` (confirmed, or pending for a
  // draft): checks it (toasting the first refusal), prices the lines, picks a stock source for
  // each, plans the sale of a confirmed van order, works out the totals and the receipt, refuses
  // with kToastAmountTooLarge an order that would bring the customer's balance past the bound
  // (balanceWouldPassBound; the cart stays), empties the cart in memory and queues the write on
  // the customer's write chain. Returns the new order's id at once, or nothing when refused; a
  // returned id does not mean the write has succeeded. A failed write puts the cart back and
  // toasts the failure.
  std::optional<std::string> placeOrderFromCart(model::OrderStatus status);
  // The day a new order is dated now: the rep's chosen date, or the tenant's business day when
  // there is none, held within 30 days of that business day.
  std::string effectiveDraftOrderDate() const;
  // The date the rep chose for the order being built; empty when draftOrderDate is empty or is
  // the business day the state stamped itself (at creation and after each placement), so an
  // app left open overnight dates the morning's first order on the new day.
  std::string chosenDraftOrderDate() const;
  // Sets draftOrderDate to the tenant's business day now, as a date that follows the day.
  void stampDraftOrderDate();
  // Sets draftFulfillmentMode and remembers it under "dazoruCommerce.lastFulfillmentMode".
  void setDraftFulfillmentMode(model::FulfillmentMode mode);

 private:
  // The business day stampDraftOrderDate last put into draftOrderDate.
  std::string stampedDraftOrderDate_;

 public:

  // ---- Order lifecycle (app_state_orders.cpp)

  // Confirms the draft `order` (nothing unless the store is ready and the order is pending) in a
  // main-executor task: a van order's sale is planned and consumed, a delivery order consumes
  // nothing. Toasts the outcome; "تم تأكيد الطلب" only when the reloaded order is confirmed.
  // An order the store could not read (Order::unreadable) is refused with kAmountUnreadable,
  // and one whose total would bring the customer's balance past the bound
  // (balanceWouldPassBound) with kToastAmountTooLarge, nothing written. `customerId` is not
  // used. `done`, when given, runs on the main executor once the attempt is over: true when the
  // stored order is confirmed, false when it is not (passed over, store not ready, no stock
  // source, refused or failed).
  void confirmPendingOrder(const model::Order& order, const std::string& customerId,
                           std::function<void(bool)> done = {});
  // Records the delivery of a confirmed order, or of a pending delivery-mode order, on
  // `deliveryDate` or else on the tenant's business day of now, in a main-executor task; a
  // delivery-mode order consumes its planned stock now. Any other order is passed over; an
  // order the store could not read (Order::unreadable) is refused with kAmountUnreadable, and a
  // draft whose total would bring the customer's balance past the bound (balanceWouldPassBound)
  // with kToastAmountTooLarge; nothing is written.
  // `done`, when given, runs on the main executor once the attempt is over: true when the
  // stored order is delivered, false when nothing was recorded (passed over, store not ready,
  // refused or failed).
  void deliverOrder(const model::Order& order, const std::string& customerId,
                    std::optional<std::string> deliveryDate = std::nullopt,
                    std::function<void(bool)> done = {});
  // Loads order `orderId` from the store and hands it to deliverOrder; an order that cannot be
  // loaded shows the delivery failure toast. `done` as for deliverOrder.
  void deliverOrderInStore(const std::string& orderId, const std::string& customerId,
                           std::optional<std::string> deliveryDate = std::nullopt,
                           std::function<void(bool)> done = {});
  // Cancels `order` (the store deletes it instead while its creation waits for upload) in a
  // main-executor task, whatever its status.
  void cancelOrder(const model::Order& order);
  // Rewrites `order`'s lines, note and discount in one write transaction. `discount` is the
  // rep's own discount (never the order's stored one, which also holds the old rounding
  // remainder): the order is priced exactly as a new order of `lines` with that discount, its
  // stored discount being net − total, and `discount` is recorded on the device as the order's
  // rep discount (store::recordRepDiscount). An edit that leaves a written-off order's lines and
  // the rep's discount as the write-off left them (a note changed) keeps the total the write-off
  // left instead, and its record (payment_rules.h: editTotalsKeptFromWriteOff). False, with
  // nothing written, when the store is not ready or a line is
  // priced below its product's minimum, when the order is unreadable (kAmountUnreadable), or
  // when the lines or the discount hold more than amounts of money (model::cartAmountsHeld,
  // kToastAmountTooLarge) or the edited total would bring the customer's balance past the bound
  // (balanceWouldPassBound, kToastAmountTooLarge); true once written. A failed write is logged,
  // toasted and rethrown. Unless `skipPaymentCheck`, raises pendingPaymentAdjust when the
  // order's latest payment settled its old total exactly and the new total differs.
  boost::asio::awaitable<bool> editOrder(model::Order order, std::string customerId,
                                         std::vector<store::OrderItemWrite> lines,
                                         std::string note, bool skipPaymentCheck,
                                         double discount);
  // Writes `residual`, the unpaid remainder of a payment the rep forgave, off `order`: its
  // `lines` and note rewritten, its total lowered by exactly `residual` with no cash rounding,
  // and the rep's discount recorded as the rep's discount before (model::repDiscountOf over
  // this device's record) plus `residual`, together with the amounts the write-off left, so
  // that a later edit prices the order as a new order of its lines with that discount
  // (order_totals.h: writeOffTotals). Refuses, toasts and fails as editOrder does: an order the
  // store could not read (Order::unreadable, or no total, lines or rep discount that can be read)
  // with kAmountUnreadable, nothing written and nothing queued. Never raises
  // pendingPaymentAdjust.
  boost::asio::awaitable<bool> writeOffResidual(model::Order order,
                                                std::vector<store::OrderItemWrite> lines,
                                                double residual);
  // The customer's payment linked to `orderId` with the greatest date, then the greatest id.
  std::optional<model::Payment> latestPaymentForOrder(const std::string& orderId,
                                                      const std::string& customerId) const;

  // ---- Payments and cheque photos (app_state_payments.cpp)

  // Writes the cheque photo of the payment (before the payment is recorded); failures dropped.
  void saveChequePhoto(std::string_view jpeg, const std::string& paymentId);
  // Records the payment on today's business day, created by the current rep (empty when none).
  // An amount that is not an amount of money (model::isMoneyAmount), or one that would bring the
  // customer's balance past the bound (balanceWouldPassBound), is refused first: nothing is
  // written, the cheque photo of that id is removed and the toast is kToastAmountTooLarge.
  // On failure: removes the cheque photo of that id (when `chequeJpeg` was passed) and toasts
  // "تعذّر تسجيل الدفعة". On success: queueCount, the toast "تم تسجيل دفعة <amount> <currency>",
  // the forgiveness check when `orderId` is given, then the cheque upload when a photo was passed.
  boost::asio::awaitable<void> recordPayment(std::string paymentId, std::string customerId,
                                             double amount, std::string method, std::string note,
                                             std::optional<std::string> orderId,
                                             std::optional<std::string> chequeJpeg);
  // Raises pendingForgiveness when the payment leaves more than 0.0001 and at most 5 currency
  // units of its order's total (the mirrored order, else the stored one) unpaid.
  boost::asio::awaitable<void> checkForgiveness(std::string orderId, std::string customerId,
                                                double amount);
  // When the store is ready: writes the prompt's remainder off as extra discount on its order
  // (the order edit, without the payment check) in a main-executor task. Does not clear
  // pendingForgiveness.
  void resolveForgiveness(const ForgivenessPrompt& prompt);
  // When the store is ready: edits the prompt's payment to its new total, cash-rounded, in a
  // main-executor task. Does not clear pendingPaymentAdjust.
  void resolvePaymentAdjust(const PaymentAdjustPrompt& prompt);
  // Rewrites the payment; toasts "تم تعديل الدفعة" or "تعذّر تعديل الدفعة". Cheque photos stay.
  // An amount that is not an amount of money, or one that would bring the balance of the
  // customer whose mirrored payments hold it past the bound (balanceWouldPassBound), is refused
  // with kToastAmountTooLarge, unwritten.
  boost::asio::awaitable<void> editPayment(std::string paymentId, double amount, std::string method,
                                           std::string note, std::string date,
                                           std::optional<std::string> orderId);
  // When the store is ready: deletes the payment in a main-executor task, then its cheque photo
  // once the delete has committed; toasts "تم حذف الدفعة" or "تعذّر حذف الدفعة".
  void deletePayment(const std::string& paymentId);
  // "cheques" under the application-support directory.
  std::filesystem::path chequesDirectory();
  void deleteChequePhoto(const std::string& paymentId);
  // Sends the payment's cheque photo; removes it after a 2xx answer (see ChequePhotos).
  boost::asio::awaitable<void> uploadChequePhoto(std::string paymentId);
  boost::asio::awaitable<void> uploadPendingChequePhotos(std::vector<std::filesystem::path> files);
  // When the store and the session are ready: a task that uploads every waiting cheque photo.
  void retryPendingChequeUploads();
  // The cheque photo files and their uploads; made on first use.
  ChequePhotos& chequePhotos();

 private:
  std::shared_ptr<ChequePhotos> chequePhotos_;

 public:

  // ---- Session: unlock, lock, enrolment, logout and wipe (app_state_session.cpp)

  // Checks the PIN with the sign-in model and hands back its answer. On success the rep becomes
  // current, its stored purchase permission is restored, sessionReady follows the session rule,
  // the sync-status and upload-queue watches (re)start and automatic sync starts when ready.
  // Any other answer changes nothing.
  services::auth::UnlockResult unlockRep(const std::string& repId, const std::string& pin);
  // Locks the sign-in model, forgets the current rep, stops every sync task, resets the image
  // counters and the view filters, and disconnects the engine in the background. Data, queued
  // uploads, carts and preferences stay.
  void lockCurrentRep();
  // Sell mode, a fresh stock-transfer list, and no per-customer search, category or sort.
  void resetViewFilters();
  // Disconnects the engine (a failure is logged by the store) and refreshes the sync state.
  boost::asio::awaitable<void> disconnectEngine();
  // Enrols a rep of the organisation `slug` (trimmed and lower-cased first) at the login page
  // over `anchor`, and stores the slug on success. Throws AuthError::server(400) for an invalid
  // slug, else the sign-in model's errors unchanged. Does not unlock.
  boost::asio::awaitable<void> enrollWorkspace(std::string slug, std::string pin,
                                               platform::WebLoginAnchor anchor);
  // An access token of the unlocked rep for the platform's web screens; nothing when no rep is
  // unlocked or no token can be had.
  boost::asio::awaitable<std::optional<std::string>> currentAccessToken();
  // The connector's credentials callback: sets canPurchase when `repId` is still the current
  // rep. Callable from any thread; the change is made on the main executor.
  void applyCredentialClaims(const std::string& repId, bool allowed);
  // Logs out with a wipe of the device (see session_wipe.h for the phases and outcomes).
  boost::asio::awaitable<LogoutOutcome> logoutAndWipe(bool force);
  // Clears the local database, or runs eraseLocalDataOverride when set. Throws its error.
  boost::asio::awaitable<void> eraseLocalData();
  // Removes every preference of the app's prefixes ("dazoruCommerce.", "derera.").
  void removeAppPreferences();
  // Empties the in-memory session: carts, tabs, mirrors of orders and payments, counters, the
  // last placement, the pending context menu, and default tenant settings without a logo.
  void resetSessionState();
  // True while a logout-and-wipe holds the session (between stopping sync and its end).
  bool sessionHeld() const { return sessionHeld_; }

 private:
  void stopSyncTasks();
  void clearSessionIdentity();
  void resetImageCache();
  boost::asio::awaitable<void> holdSessionForWipe();
  boost::asio::awaitable<void> resumeSessionAfterFailedWipe(std::exception_ptr error);
  boost::asio::awaitable<void> resetAfterWipe();

  bool sessionHeld_ = false;

 public:

  // ---- Sync control and automatic retry (app_state_sync.cpp)

  // Unless the session is ready, nothing. Otherwise cancels a scheduled retry, resets the
  // attempt count and (re)starts runAutoSync in autoSyncTask.
  void startAutoSync();
  // Connects the engine through `connector` (throttle 1 s, retry delay 5 s, no parameters).
  // Never fails: a failure is logged "connect did not establish: …".
  boost::asio::awaitable<void> connectEngine(
      std::shared_ptr<engine::DarireruBackendConnectorProtocol> engineConnector,
      store::CommerceStore& commerceStore);
  // Disconnects (a failure is logged "reconnect: disconnect before connect failed: …") and
  // connects again. Never fails. Returns the store's mark of the moment between the two, after
  // which every sync outcome is the new connection's.
  boost::asio::awaitable<store::SyncOutcomeMark> reconnectEngine(
      std::shared_ptr<engine::DarireruBackendConnectorProtocol> engineConnector,
      store::CommerceStore& commerceStore);
  // Applies the engine's current status and re-reads the dead-letter count (a failed read keeps
  // the count, observers are still told).
  boost::asio::awaitable<void> refreshSyncState();
  // One automatic sync: reconnect and refresh (with a connector), read the queue count, refresh.
  boost::asio::awaitable<void> runAutoSync();
  // The sync panel's button: cancels a scheduled retry and automatic sync and (re)starts
  // runManualSync, whatever the session.
  void manualSync();
  // One manual sync, ending with one toast that says what the published state now shows. After
  // its reconnect, while the network is there, the toast waits for this sync's outcome (store's
  // waitForSyncOutcome from the reconnect's mark: a sync the new connection completed, or a
  // failure recorded since), so that it tells of this sync, not of the moment between the
  // disconnect and the connect, of the old connection, or of a failure from before the press.
  boost::asio::awaitable<void> runManualSync();
  // Keeps queueCount; when the store ends the stream while the session is ready, starts again
  // after 2 s.
  boost::asio::awaitable<void> runUploadQueueWatch();
  // Applies every status snapshot of the engine until cancelled or the stream ends.
  boost::asio::awaitable<void> runSyncStatusWatch();
  // Publishes one status snapshot: session readiness, online and connecting, the errors, the
  // last sync time; resumes photo uploads when due, refreshes the dead-letter count under a new
  // generation and decides on automatic retry.
  void applySyncSnapshot(const store::SyncSnapshot& s);
  // Reads the dead-letter count and publishes it only if `generation` is still the newest.
  boost::asio::awaitable<void> runDeadLetterCountRefresh(std::int64_t generation);
  // Schedules, keeps or gives up automatic retry for `s` (see auto_retry.h).
  void evaluateAutoRetry(const store::SyncSnapshot& s);
  // Waits `delay`, then reconnects while the session is ready and the engine neither connected
  // nor connecting, and decides again on the engine's status.
  boost::asio::awaitable<void> runAutoRetry(std::chrono::seconds delay);
  // Starts automatic sync when the session is ready, the network reachable and the engine
  // neither connected nor connecting.
  void resumeSyncIfNeeded();

 private:
  // Cancels the task in `slot` and clears it.
  void cancelTask(TaskSlot& slot);
  // startWatchTask for a body that takes arguments.
  void startTask(TaskSlot& slot, std::function<boost::asio::awaitable<void>(AppState&)> body);
  // A main-executor task running `body` while the state lives; its handle is the caller's.
  engine::TaskHandle<void> spawnMainTask(
      std::function<boost::asio::awaitable<void>(AppState&)> body);
  // The session may sync: a backend, a current rep and a real (not demo) session token.
  bool computeSessionReady() const;
  // With a connector: reconnect the engine and refresh the sync state; disconnects again when no
  // rep is current once the reconnect has ended (a lock came meanwhile).
  boost::asio::awaitable<void> reconnectAndRefresh();
  // reconnectAndRefresh(), returning the reconnect's mark (none without a connector).
  boost::asio::awaitable<std::optional<store::SyncOutcomeMark>> reconnectAndRefreshMarked();
  // Starts the reachability subscription (and the monitor, the first time).
  void startReachabilityWatch();
  // The connector start() builds.
  std::shared_ptr<engine::DarireruBackendConnectorProtocol> makeConnector();

  bool netMonitorStarted_ = false;

 public:

  // ---- Stock transfers and van loading (app_state_transfers.cpp)

  // Sets a product's quantity in the transfer list; below 1 removes it.
  void setLoadDraftQty(const std::string& productId, std::int64_t qty);
  // Empties the transfer list and the order selection; the source becomes storeLocationId()
  // and the destination none.
  void resetLoadDraft();
  // What the transfer's source can give of the product (lots and stock cache, the smaller).
  std::int64_t loadSourceStock(const std::string& productId) const;
  // Checks the transfer list (toasting the first failing check) and moves it from the source
  // to the destination in a main-executor task, marking the selected orders that fit as loaded;
  // missing units are created at the destination. Ignored while another transfer runs.
  // `completion` runs after a success only.
  void commitStockTransfer(std::function<void()> completion = {});
  // Every customer's delivery orders that may still be loaded onto a van.
  std::vector<model::Order> loadableDeliveryOrders() const;
  // Every customer's orders loaded onto `locationId` (none for the empty id).
  std::vector<model::Order> ordersLoaded(const std::string& locationId) const;
  // Replaces the quantities of the previously selected orders in the transfer list with those
  // of `selection`, and makes it the selection.
  void addSelectedOrdersToLoadDraft(const std::set<std::string>& selection);
  // Takes the orders off their van in one write transaction, in a main-executor task.
  void removeOrdersFromVan(const std::vector<std::string>& orderIds);
  // Moves every open lot of `fromId` to `toId` in a main-executor task; nothing is created.
  // Ignored while another transfer runs. `completion` runs after a success only.
  void moveAllStock(const std::string& fromId, const std::string& toId,
                    std::function<void()> completion = {});

  // ---- Customer ledger and debt ageing

  // ---- Catalogue and customer administration (app_state_admin.cpp)
  //
  // Each runs one write transaction, then refreshes queueCount and toasts its outcome; true
  // when the write committed. None of them waits for the store to be ready.

  boost::asio::awaitable<bool> saveCategory(store::SyncedCategory category, bool isNew);
  // Refused ("أعد تصنيف المنتجات المرتبطة أولاً") while a catalogue product has the category's key.
  boost::asio::awaitable<bool> deleteCategory(store::SyncedCategory category);
  boost::asio::awaitable<bool> saveCustomer(store::SyncedCustomer customer, bool isNew);
  boost::asio::awaitable<bool> deleteCustomer(std::string customerId);
  // Saved at storeLocationId(); without one it fails with
  // "انتظر مزامنة مواقع المخزون ثم أعد المحاولة" and nothing is stored. A price that is absent
  // (the stored one could not be read) is refused with kAmountUnreadable, one past what a sum of
  // money holds with kToastAmountTooLarge; nothing is stored.
  boost::asio::awaitable<bool> saveProduct(store::SyncedProduct product, bool isNew);
  // Also drops the product's waiting photo and stops its photo retry.
  boost::asio::awaitable<bool> deleteProduct(store::SyncedProduct product);

  // ---- Product photo uploads (app_state_media.cpp)

  // Stores the photo as the product's pending file and starts its upload (see
  // ProductPhotoUploads). Nothing for an empty id.
  void queueProductImage(std::string_view jpeg, const std::string& productId);
  boost::asio::awaitable<void> uploadProductImage(std::string productId);
  void scheduleProductImageRetry(const std::string& productId);
  boost::asio::awaitable<void> uploadPendingProductImages(std::vector<std::string> productIds);
  // When the store and the session are ready: a task that uploads every waiting product photo.
  void retryPendingProductImages();
  // The product photo queue; made on first use. Its retry tasks live in
  // productImageBackoffTasks.
  ProductPhotoUploads& productPhotoUploads();

 private:
  std::shared_ptr<ProductPhotoUploads> productPhotoUploads_;
  // What the photo uploads and the report need of the platform: the current rep's token.
  services::PlatformAccess uploadAccess();

 public:

  // ---- Sync-failure report (app_state_media.cpp)

  // Posts the report of lastSyncError with the queue and dead-letter counts; true exactly for a
  // 2xx answer. Never throws.
  boost::asio::awaitable<bool> sendErrorReport();

  // ---- Sale planning (app_state_sale_planning.cpp)

  // The sale of one line from the lots for planning, oldest lots first (see
  // state::planLineSale).
  store::SaleLinePlan planLineSale(const std::string& productId, const std::string& locationId,
                                   std::int64_t qty, const std::string& orderId) const;
  // The sale of a stored order, one plan line per item from the sources the store recorded for
  // it (a failed read counts as none); nullopt after asking for a stock source when an item
  // has none.
  boost::asio::awaitable<std::optional<std::vector<store::SaleLinePlan>>> planStoredOrderSale(
      model::Order order);
  // inventoryLots less what placed sales took that the mirror does not show yet. The mirror
  // catches up only after a sale's write commits and the lot watch runs again, so a sale placed
  // right after another would otherwise plan the lots the first one took.
  std::vector<store::InventoryLotRow> lotsForPlanning() const;
  // The same, for the lots of `productIds` only: what a placement plans from, built once for
  // all its lines.
  std::vector<store::InventoryLotRow> lotsForPlanning(
      const std::vector<std::string>& productIds) const;
  // Holds the lots that `plans` of order `orderId` take until the mirror shows them taken.
  void holdLotTakes(const std::string& orderId, const std::vector<store::SaleLinePlan>& plans);
  // After the order's write: a failed write took nothing and its hold goes at once; after a
  // commit the lot watch starts again, and the hold goes with the next lot mirror, which was
  // read after the commit.
  void settleLotTakes(const std::string& orderId, bool committed);

 private:
  struct HeldLotTake {
    std::string orderId;
    std::vector<store::LotConsumptionSlice> slices;
    bool committed = false;
  };
  std::vector<HeldLotTake> heldLotTakes_;
  // lotsForPlanning of the products in `productIds`, or of all when null.
  std::vector<store::InventoryLotRow> lotsForPlanning(
      const std::unordered_set<std::string_view>* productIds) const;
  // Count the lot and catalogue watches started; a replaced watch's late rows are not applied.
  std::uint64_t lotWatchGeneration_ = 0;
  std::uint64_t catalogWatchGeneration_ = 0;

 public:

 private:
  // The observers of the persisted properties; attached once by create().
  void attachObservers();
  void persistTenant(const model::TenantSettings& value);
  void persistLogoData(const std::optional<std::string>& value);

  // What a watch loop does when its query fails.
  struct WatchFailure {
    const char* logLabel;                    // "catalog" in "catalog watch failed: …"
    const char* toast = nullptr;             // shown when set
    engine::Published<SyncLoad>* loadState = nullptr;  // set to failed when set
  };
  // The common shape of the watch tasks (state/watch_loop.h): `apply(*this, rows)` for every
  // result (awaited when it is a coroutine), then the load state loaded; `failure` on an error
  // that is not a cancellation.
  template <typename Row, typename Apply>
  boost::asio::awaitable<void> watchLoop(
      engine::AsyncStream<std::vector<Row>> (store::CommerceStore::*watch)(), Apply apply,
      WatchFailure failure);
  void restartWatchWithLoad(TaskSlot& slot, engine::Published<SyncLoad>& load,
                            boost::asio::awaitable<void> (AppState::*body)());

  // True while start() runs: its watches' failures show no toast of their own then.
  bool startingUp_ = false;
  // The last start() launched by create() or retryStoreLoad(); endTasks awaits it first.
  std::optional<engine::TaskHandle<void>> startUp_;
  AppRuntime runtime_;
  std::shared_ptr<services::ProductImagePrecacher> imagePrecacher_;
  std::vector<boost::signals2::scoped_connection> observers_;
};

}  // namespace dz::state
