#ifndef HUMIDGAS_TESTING_CONCURRENT_H_
#define HUMIDGAS_TESTING_CONCURRENT_H_

// Test support (test binaries only): the same calculation from many threads.

#include <atomic>
#include <thread>
#include <vector>

namespace humidgas::internal {

/// Calls `same()` from `threads` threads started together, `rounds` times on
/// each, and returns how many calls answered false (a result that differed
/// from a single thread's).
template <class Check>
int MismatchesOnThreads(int threads, int rounds, Check same) {
  std::atomic<int> ready{0};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) {
    pool.emplace_back([&] {
      ++ready;
      while (ready.load() < threads) std::this_thread::yield();  // start together
      for (int round = 0; round < rounds; ++round) {
        if (!same()) ++mismatches;
      }
    });
  }
  for (std::thread& t : pool) t.join();
  return mismatches.load();
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_CONCURRENT_H_
