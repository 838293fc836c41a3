#include "engine/async/run_blocking.h"

#include <boost/asio/thread_pool.hpp>

namespace dz::engine {

boost::asio::any_io_executor blockingExecutor() {
  static boost::asio::thread_pool pool(8);
  return pool.get_executor();
}

}  // namespace dz::engine
