/*
 * Works through a list of image refs with a bounded number of downloads in flight, counting down
 * what is left. start() posts a Pass to the main executor, where run() picks the refs that need a
 * download and launches the first few. Each outcome then comes back through deliver() to
 * onResult(), which launches the next, so the pass drives itself without a waiting loop. A
 * replaced pass lives on until its pending outcomes have drained.
 */
#include "services/media/image_precacher.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>

#include "engine/async/task_handle.h"

namespace dz::services {

namespace asio = boost::asio;

std::vector<ImageRef> nonEmptyImageRefs(const std::vector<ImageRef>& refs) {
  std::vector<ImageRef> out;
  for (const auto& ref : refs) {
    if (!ref.productId.empty() && !ref.imagePath.empty()) out.push_back(ref);
  }
  return out;
}

namespace {

std::string known404Key(const ImageRef& ref) { return ref.productId + "|" + ref.imagePath; }

}  // namespace

// One pass over a list of refs. Its state is touched on the main executor only: the downloads
// run as their own tasks and hand their outcomes back there.
struct ProductImagePrecacher::Pass : std::enable_shared_from_this<Pass> {
  // Weak, because the precacher owns its current pass through running_; a shared pointer here
  // would form a cycle and keep both alive.
  std::weak_ptr<ProductImagePrecacher> owner;
  asio::any_io_executor mainExecutor;
  std::vector<ImageRef> refs;
  IsCached isCached;

  std::vector<ImageRef> wanted;
  std::size_t next = 0;
  int inFlight = 0;
  int total = 0;
  int remaining = 0;
  int completed = 0;
  bool cancelled = false;
  bool stoppedTaking = false;  // the pass has seen its cancellation and only drains
  std::vector<engine::TaskHandle<ImagePrefetchOutcome>> children;

  void report(int remainingNow) {
    auto precacher = owner.lock();
    if (precacher && precacher->onProgress_) precacher->onProgress_(total, std::max(remainingNow, 0));
  }

  void run() {
    auto precacher = owner.lock();
    // A pass replaced before its posted turn comes ends here without any report.
    if (!precacher || cancelled) return;
    const auto list = nonEmptyImageRefs(refs);
    // Stored and known missing images count in total but not in remaining: three stored images
    // give (3, 0), and since nothing is launched, no further report follows.
    total = static_cast<int>(list.size());
    for (const auto& ref : list) {
      if (isCached(ref.productId, ref.imagePath)) continue;
      if (precacher->known404_.contains(known404Key(ref))) continue;
      wanted.push_back(ref);
    }
    remaining = static_cast<int>(wanted.size());
    report(remaining);
    fill(*precacher);
  }

  void fill(ProductImagePrecacher& precacher) {
    while (inFlight < precacher.maxConcurrent && next < wanted.size()) {
      launch(precacher, wanted[next++]);
    }
  }

  void launch(ProductImagePrecacher& precacher, const ImageRef& ref) {
    ++inFlight;
    auto child = engine::spawnTask(mainExecutor, precacher.download_(ref.productId, ref.imagePath));
    children.push_back(child);
    asio::co_spawn(mainExecutor, deliver(shared_from_this(), child, ref), asio::detached);
  }

  // The parameters are taken by value so that the coroutine itself keeps the pass, the handle and
  // the ref alive, even after running_ has moved on to another pass. An exception from join()
  // leaves the outcome at failed.
  static asio::awaitable<void> deliver(std::shared_ptr<Pass> pass,
                                       engine::TaskHandle<ImagePrefetchOutcome> child,
                                       ImageRef ref) {
    auto outcome = ImagePrefetchOutcome::failed;
    try {
      outcome = co_await child.join();
    } catch (...) {
      // A cancelled download stored nothing.
    }
    pass->onResult(ref, outcome);
  }

  void onResult(const ImageRef& ref, ImagePrefetchOutcome outcome) {
    // Counted for a draining pass too, since its last report depends on reaching zero.
    --inFlight;
    if (!stoppedTaking) {
      auto precacher = owner.lock();
      if (outcome == ImagePrefetchOutcome::cached) {
        --remaining;
      } else if (outcome == ImagePrefetchOutcome::noImage) {
        if (precacher) precacher->known404_.insert(known404Key(ref));
        --remaining;
      }
      if (++completed % 12 == 0) report(remaining);
      if (cancelled || !precacher) {
        stoppedTaking = true;
      } else {
        // Refilling comes before the check for zero below. With four in flight and more waiting, a
        // result lowers the count to 3 and this raises it to 4 again, so zero means that nothing
        // is left to launch.
        fill(*precacher);
      }
    }
    if (inFlight == 0) report(remaining);
  }

  // Does not wait. Outcomes still arrive through onResult(): the first one is counted and sets
  // stoppedTaking, the later ones only lower inFlight.
  void cancel() {
    cancelled = true;
    for (const auto& child : children) child.cancel();
  }
};

std::shared_ptr<ProductImagePrecacher> ProductImagePrecacher::create(
    asio::any_io_executor mainExecutor, Download download, int maxConcurrent, Progress onProgress) {
  return std::shared_ptr<ProductImagePrecacher>(new ProductImagePrecacher(
      std::move(mainExecutor), std::move(download), maxConcurrent, std::move(onProgress)));
}

ProductImagePrecacher::ProductImagePrecacher(asio::any_io_executor mainExecutor, Download download,
                                             int maxConcurrent, Progress onProgress)
    : maxConcurrent(maxConcurrent),
      mainExecutor_(std::move(mainExecutor)),
      download_(std::move(download)),
      onProgress_(std::move(onProgress)) {}

ProductImagePrecacher::~ProductImagePrecacher() {
  if (running_) running_->cancel();
}

void ProductImagePrecacher::start(std::vector<ImageRef> refs, IsCached isCached) {
  if (running_) running_->cancel();
  auto pass = std::make_shared<Pass>();
  pass->owner = weak_from_this();
  pass->mainExecutor = mainExecutor_;
  pass->refs = std::move(refs);
  pass->isCached = std::move(isCached);
  running_ = pass;
  // Posted, not called, so that no report or download begins inside start().
  asio::post(mainExecutor_, [pass] { pass->run(); });
}

void ProductImagePrecacher::reset() {
  if (running_) running_->cancel();
  running_.reset();
  known404_.clear();
}

}  // namespace dz::services
