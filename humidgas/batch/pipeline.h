#ifndef HUMIDGAS_BATCH_PIPELINE_H_
#define HUMIDGAS_BATCH_PIPELINE_H_

// A pipeline of blocks on the thread pool: a producer fills blocks, stages
// work on them one after the other (each stage's loops sharing a block's
// tasks), and a consumer takes them back in the order they were filled.
// Header-only and not installed, like thread_pool.h.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "humidgas/batch/thread_pool.h"

namespace humidgas::internal {

/// What the stages pass along. A pipeline's own block derives from it and
/// holds the data; the producer sets `sequence` and `tasks` when it fills one.
struct Block {
  std::uint64_t sequence = 0;             ///< of the block among those filled, from 0
  std::size_t tasks = 0;                  ///< pieces of work each stage makes of it
  std::atomic<std::size_t> remaining{0};  ///< tasks of the current stage not done
};

/// A queue of blocks between threads; Pop returns nullptr once it is closed
/// and empty.
template <class B>
class Channel {
 public:
  void Push(B* b) {
    {
      std::lock_guard<std::mutex> lock(m_);
      q_.push_back(b);
    }
    cv_.notify_one();
  }
  B* Pop() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return !q_.empty() || closed_; });
    if (q_.empty()) return nullptr;
    B* b = q_.front();
    q_.pop_front();
    return b;
  }
  void Close() {
    {
      std::lock_guard<std::mutex> lock(m_);
      closed_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<B*> q_;
  bool closed_ = false;
};

/// The loops on a pool that run the tasks of the blocks coming from `in`,
/// each block's tasks in any order, and hand each block on to `out` when its
/// last task is done. There is no waiting between blocks: a loop done with
/// the last task it could take of one block goes on to the next block while
/// others finish theirs, so blocks may leave in another order than they came.
/// A task must not throw.
template <class B>
class Stage {
 public:
  using Task = void (*)(void* context, B& b, std::size_t task, int worker);

  Stage(int loops, Task task, void* context, Channel<B>& in, Channel<B>& out)
      : loops_(loops), task_(task), context_(context), in_(in), out_(out) {}

  /// Starts the loops on `pool`, which must have a thread for each: a loop
  /// ends only when `in` is closed and empty, the last of them closing `out`.
  void Start(ThreadPool& pool) {
    live_.store(loops_);
    for (int k = 0; k < loops_; ++k) pool.TrySubmit([this, k] { Loop(k); });
  }

 private:
  void Loop(int worker) {
    for (;;) {
      B* b = nullptr;
      std::size_t task = 0;
      {
        std::lock_guard<std::mutex> lock(m_);
        while (!b) {
          if (current_) {
            b = current_;
            task = next_++;
            // Its last task handed out, the block is let go of: once that
            // task is done it moves on, and the producer may fill it again.
            if (next_ == b->tasks) current_ = nullptr;
          } else if (ended_) {
            break;
          } else {
            // Every loop needs the next block: taking it under the lock
            // makes the others wait for it, as they would anyway.
            current_ = in_.Pop();
            next_ = 0;
            if (!current_) {
              ended_ = true;
            } else if (current_->tasks == 0) {
              out_.Push(current_);
              current_ = nullptr;
            } else {
              current_->remaining.store(current_->tasks);
            }
          }
        }
      }
      if (!b) break;
      task_(context_, *b, task, worker);
      if (b->remaining.fetch_sub(1) == 1) out_.Push(b);
    }
    if (live_.fetch_sub(1) == 1) out_.Close();
  }

  const int loops_;
  Task task_;
  void* context_;
  Channel<B>& in_;
  Channel<B>& out_;
  std::atomic<int> live_{0};
  std::mutex m_;
  B* current_ = nullptr;
  std::size_t next_ = 0;
  bool ended_ = false;
};

/// Puts back in the order of `sequence` the blocks that come in any order,
/// of which at most kWindow are in flight at once.
template <class B, std::size_t kWindow>
class InOrder {
 public:
  /// Takes `arrived`, then calls `take(block, more)` for each block now next
  /// in order, `more` saying whether the one after it is here too.
  template <class Take>
  void Arrive(B* arrived, Take&& take) {
    waiting_[arrived->sequence % kWindow] = arrived;
    while (B* b = waiting_[next_ % kWindow]) {
      if (b->sequence != next_) break;
      waiting_[next_ % kWindow] = nullptr;
      ++next_;
      take(*b, waiting_[next_ % kWindow] != nullptr);
    }
  }

 private:
  std::array<B*, kWindow> waiting_{};
  std::uint64_t next_ = 0;
};

}  // namespace humidgas::internal

#endif  // HUMIDGAS_BATCH_PIPELINE_H_
