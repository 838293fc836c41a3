#include "engine/async/test_main_executor.h"

namespace dz::engine {

std::size_t TestMainExecutor::poll() {
  std::size_t count = 0;
  for (;;) {
    if (io_.stopped()) io_.restart();
    const std::size_t ran = io_.poll();
    if (ran == 0) return count;
    count += ran;
  }
}

}  // namespace dz::engine
