#include "humidgas/batch/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace humidgas::internal {
namespace {

using namespace std::chrono_literals;

// A gate the tasks of a test wait at until it opens, and a count of those
// that reached it.
class Gate {
 public:
  void Arrive() {
    std::unique_lock<std::mutex> lock(m_);
    ++arrived_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
  }
  // Whether `n` tasks wait at the gate within a generous time.
  bool WaitForArrivals(int n) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, 30s, [&] { return arrived_ >= n; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int arrived_ = 0;
  bool open_ = false;
};

TEST(ParallelFor, CallsEveryItemOnceInWholePieces) {
  const struct {
    std::size_t count, piece;
    int threads;
  } cases[] = {
      {0, 256, 4},  {1, 256, 4},   {255, 256, 4}, {256, 256, 4}, {257, 256, 4},
      {1000, 1, 7}, {1000, 3, 1},  {10, 1, 64},   {5, 0, 3},     {100000, 256, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, pieces of " << c.piece << ", "
                                    << c.threads << " threads");
    std::vector<std::atomic<int>> seen(c.count);
    std::atomic<bool> bad_piece{false};
    ParallelFor(c.count, c.piece, c.threads, [&](std::size_t begin, std::size_t end) {
      // Whole pieces, except that one thread takes all in one call.
      const std::size_t piece = c.piece == 0 ? 1 : c.piece;
      const bool whole = begin == 0 && end == c.count;
      if (!whole && (begin % piece != 0 || end != std::min(c.count, begin + piece)))
        bad_piece = true;
      for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
    });
    EXPECT_FALSE(bad_piece);
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(seen[i].load(), 1) << "item " << i;
  }
}

TEST(ParallelFor, RunsOnAtMostTheThreadsGiven) {
  for (const int threads : {1, 2, 5}) {
    std::mutex m;
    std::set<std::thread::id> ids;
    std::atomic<int> running{0}, most{0};
    ParallelFor(200, 1, threads, [&](std::size_t, std::size_t) {
      const int now = running.fetch_add(1) + 1;
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      {
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(100us);
      running.fetch_sub(1);
    });
    EXPECT_LE(most.load(), threads);
    EXPECT_LE(static_cast<int>(ids.size()), threads);
    if (threads == 1) {
      EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
}

TEST(ParallelFor, RethrowsTheFirstExceptionAndBeginsNoMorePieces) {
  constexpr std::size_t kPieces = 1000;
  std::atomic<std::size_t> begun{0};
  try {
    ParallelFor(kPieces, 1, 4, [&](std::size_t begin, std::size_t) {
      begun.fetch_add(1);
      if (begin == 0) throw std::runtime_error("piece 0");
      std::this_thread::sleep_for(1ms);
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 0");
  }
  EXPECT_LT(begun.load(), kPieces);
}

TEST(ThreadPool, RunsEveryTaskAndTheQueuedOnesBeforeShuttingDown) {
  ThreadPool pool(3);
  EXPECT_EQ(pool.size(), 3);
  std::atomic<int> done{0};
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(pool.TrySubmit([&] {
      std::this_thread::sleep_for(10us);
      done.fetch_add(1);
    }));
  pool.Shutdown();
  EXPECT_EQ(done.load(), 200);
  EXPECT_FALSE(pool.TrySubmit([&] { done.fetch_add(1); })) << "taken after Shutdown";
  pool.Shutdown();  // again: nothing to do
  EXPECT_EQ(done.load(), 200);
}

TEST(ThreadPool, OneThreadRunsTasksInTheOrderGiven) {
  std::vector<int> order;
  {
    ThreadPool pool(0);  // at least one
    EXPECT_EQ(pool.size(), 1);
    for (int i = 0; i < 50; ++i) pool.TrySubmit([&order, i] { order.push_back(i); });
  }  // the destructor runs them
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(ThreadPool, RefusesTasksBeyondItsThreadsAndItsWaitingBound) {
  Gate gate;
  std::atomic<int> ran{0};
  const auto task = [&] {
    gate.Arrive();
    ran.fetch_add(1);
  };
  ThreadPool pool(2, 1);
  ASSERT_TRUE(pool.TrySubmit(task));
  ASSERT_TRUE(pool.TrySubmit(task));
  ASSERT_TRUE(gate.WaitForArrivals(2));
  EXPECT_EQ(pool.waiting(), 0u) << "two tasks, two threads";
  EXPECT_TRUE(pool.TrySubmit(task)) << "one may wait";
  EXPECT_EQ(pool.waiting(), 1u);
  EXPECT_FALSE(pool.TrySubmit(task)) << "a second may not";
  gate.Open();
  pool.Shutdown();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(pool.waiting(), 0u);

  ThreadPool none_waiting(1, 0);
  Gate closed;
  ASSERT_TRUE(none_waiting.TrySubmit([&] { closed.Arrive(); }));
  ASSERT_TRUE(closed.WaitForArrivals(1));
  // A refused task stays with the caller, who may run it another way.
  bool ran_here = false;
  ThreadPool::Task refused = [&] { ran_here = true; };
  EXPECT_FALSE(none_waiting.TrySubmit(std::move(refused)));
  ASSERT_TRUE(refused);
  refused();
  EXPECT_TRUE(ran_here);
  closed.Open();
}

}  // namespace
}  // namespace humidgas::internal
