/*
 * Exercises subscription, delivery and removal through a BroadcastStream<int>. Tests call send()
 * and subscribe() directly, so elements pile up in each subscriber's own stream until main_ runs
 * next() to take them out. Removal is observed through subscriberCount(), after dropping a stream
 * or cancelling its consumer. The last test moves sending and subscribing to a thread pool and
 * reads the results only after joining it.
 */
#include "engine/async/broadcast_stream.h"

#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace dz::engine {
namespace {

using boost::asio::awaitable;

// Takes every element the stream holds now, without waiting for more.
std::vector<int> drain(TestMainExecutor& main, AsyncStream<int>& stream, int count) {
  std::vector<int> values;
  // An ended stream shows up as -1, which no test sends, so the comparison fails.
  for (int i = 0; i < count; ++i) values.push_back(main.run(stream.next()).value_or(-1));
  return values;
}

class BroadcastStreamTest : public ::testing::Test {
 protected:
  TestMainExecutor main_;
  BroadcastStream<int> broadcast_;
};

TEST_F(BroadcastStreamTest, LateSubscriberMissesEarlierSendsAndSlowOneGetsEveryElementInOrder) {
  broadcast_.send(0);  // nobody listens: nothing happens
  auto early = broadcast_.subscribe(100);
  broadcast_.send(1);
  broadcast_.send(2);
  auto late = broadcast_.subscribe();
  broadcast_.send(3);

  // The initial 100 is queued before the listener is registered, so it precedes every sent
  // element.
  EXPECT_EQ(drain(main_, early, 4), (std::vector<int>{100, 1, 2, 3}));
  EXPECT_EQ(drain(main_, late, 1), (std::vector<int>{3}));
}

TEST_F(BroadcastStreamTest, SubscriberThatStopsIsRemoved) {
  std::optional<AsyncStream<int>> dropped = broadcast_.subscribe();
  auto cancelled = broadcast_.subscribe();
  auto kept = broadcast_.subscribe();
  EXPECT_EQ(broadcast_.subscriberCount(), 3u);

  dropped.reset();
  EXPECT_EQ(broadcast_.subscriberCount(), 2u);

  auto consumer = spawnTask(main_.executor(), [&cancelled]() -> awaitable<void> {
    for (;;) {
      auto value = co_await cancelled.next();
      if (!value) break;
    }
  });
  // Lets the consumer park in next() first, so that the cancel interrupts a wait.
  main_.poll();
  consumer.cancel();
  // The stream object still exists here, so the drop to 1 comes from the cancellation alone.
  main_.run(consumer.join());
  EXPECT_EQ(broadcast_.subscriberCount(), 1u);

  broadcast_.send(7);
  EXPECT_EQ(drain(main_, kept, 1), (std::vector<int>{7}));
}

TEST_F(BroadcastStreamTest, DestroyingTheBroadcastEndsEverySubscription) {
  auto broadcast = std::make_unique<BroadcastStream<int>>();
  auto stream = broadcast->subscribe();
  broadcast->send(1);
  broadcast.reset();
  // The element was buffered before the reset, so it still arrives ahead of the end.
  EXPECT_EQ(main_.run(stream.next()), 1);
  EXPECT_EQ(main_.run(stream.next()), std::nullopt);
}

// Senders on several threads while others subscribe and drop: a steady subscriber still sees
// every element, each sender's in the order sent.
TEST_F(BroadcastStreamTest, ConcurrentSendsAndSubscriptionsLoseNothing) {
  constexpr int kSenders = 4;
  constexpr int kPerSender = 300;
  auto steady = broadcast_.subscribe();
  // One thread for each posted task, six in all, so senders and churners can overlap.
  boost::asio::thread_pool pool(kSenders + 2);
  for (int sender = 0; sender < kSenders; ++sender) {
    boost::asio::post(pool, [this, sender] {
      for (int i = 0; i < kPerSender; ++i) broadcast_.send(sender * kPerSender + i);
    });
  }
  for (int churner = 0; churner < 2; ++churner) {
    boost::asio::post(pool, [this] {
      for (int i = 0; i < 200; ++i) auto transient = broadcast_.subscribe();
    });
  }
  pool.join();

  std::array<int, kSenders> nextExpected{};
  for (int sender = 0; sender < kSenders; ++sender) nextExpected[sender] = sender * kPerSender;
  for (int i = 0; i < kSenders * kPerSender; ++i) {
    auto value = main_.run(steady.next());
    ASSERT_TRUE(value.has_value());
    // Values encode their sender: 650 / 300 is 2, whose range is 600 to 899. A lost, repeated or
    // reordered element breaks that sender's count.
    const int sender = *value / kPerSender;
    ASSERT_EQ(*value, nextExpected[sender]);
    ++nextExpected[sender];
  }
  EXPECT_EQ(broadcast_.subscriberCount(), 1u);
}

}  // namespace
}  // namespace dz::engine
