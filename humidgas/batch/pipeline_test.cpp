#include "humidgas/batch/pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace humidgas::internal {
namespace {

// A block of numbers: the first stage squares each task's slot, the second
// checks that the whole block was squared before it adds one.
struct Numbers : Block {
  std::vector<std::uint64_t> slots;
  std::vector<std::atomic<int>> runs;  // of each task, in both stages
  bool squared_before_added = true;
  explicit Numbers(std::size_t capacity) : slots(capacity), runs(capacity) {}
};

void Square(void*, Numbers& b, std::size_t task, int) {
  b.slots[task] = (b.sequence + task) * (b.sequence + task);
  ++b.runs[task];
}

void AddOne(void*, Numbers& b, std::size_t task, int) {
  for (std::size_t k = 0; k < b.tasks; ++k)
    if (b.slots[k] != (b.sequence + k) * (b.sequence + k)) b.squared_before_added = false;
  ++b.runs[task];
}

// Blocks of 0 to 7 tasks, a few of them filled again and again, through two
// stages of several loops each: every task runs once a stage, a stage takes
// a block only once the one before is done with all of it, and the blocks
// come back in the order they were filled.
TEST(Pipeline, EveryTaskOnceAStageAndTheBlocksBackInOrder) {
  constexpr int kFilled = 200;
  constexpr std::size_t kInFlight = 4;
  std::vector<std::unique_ptr<Numbers>> blocks;
  Channel<Numbers> free, to_square, to_add, done;
  for (std::size_t k = 0; k < kInFlight; ++k) {
    blocks.push_back(std::make_unique<Numbers>(8));
    free.Push(blocks.back().get());
  }
  Stage<Numbers> squaring(3, &Square, nullptr, to_square, to_add);
  Stage<Numbers> adding(2, &AddOne, nullptr, to_add, done);
  std::vector<std::uint64_t> order;
  int wrong = 0;
  {
    ThreadPool pool(6);
    ASSERT_EQ(pool.size(), 6);
    squaring.Start(pool);
    adding.Start(pool);
    pool.TrySubmit([&] {
      InOrder<Numbers, kInFlight> in_order;
      while (Numbers* b = done.Pop()) {
        in_order.Arrive(b, [&](Numbers& n, bool) {
          order.push_back(n.sequence);
          for (std::size_t k = 0; k < n.tasks; ++k) wrong += n.runs[k].load() != 2;
          wrong += !n.squared_before_added;
          free.Push(&n);
        });
      }
    });
    for (int s = 0; s < kFilled; ++s) {
      Numbers* b = free.Pop();
      b->sequence = static_cast<std::uint64_t>(s);
      b->tasks = static_cast<std::size_t>(s % 8);
      for (auto& r : b->runs) r.store(0);
      b->squared_before_added = true;
      to_square.Push(b);
    }
    to_square.Close();
  }  // the pool ends with the loops, the last of each stage closing its output
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kFilled));
  for (int s = 0; s < kFilled; ++s) EXPECT_EQ(order[s], static_cast<std::uint64_t>(s));
}

}  // namespace
}  // namespace humidgas::internal
