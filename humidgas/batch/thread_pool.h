#ifndef HUMIDGAS_BATCH_THREAD_POOL_H_
#define HUMIDGAS_BATCH_THREAD_POOL_H_

// The one thread pool of humidgas: the batch call's threads, the stages of
// `humidgas batch` and the connections of `humidgas serve` all run on it.
// Header-only and not installed, so that the library and the calculator
// hold the same code without the library exporting it.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace humidgas::internal {

/// Threads that run the tasks handed to them, first come first served.
/// A task must not throw: one that does ends the program, as an exception
/// leaving any thread does.
class ThreadPool {
 public:
  using Task = std::function<void()>;
  static constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

  /// Starts `threads` threads (at least one), fewer when the system refuses
  /// some: size() says how many run. Beyond the tasks they are running, at
  /// most `max_waiting` wait for one.
  /// @throws std::system_error when the system refuses the first thread.
  explicit ThreadPool(int threads, std::size_t max_waiting = kNoBound) : max_waiting_(max_waiting) {
    const int wanted = std::max(threads, 1);
    threads_.reserve(static_cast<std::size_t>(wanted));
    for (int k = 0; k < wanted; ++k) {
      try {
        threads_.emplace_back(&ThreadPool::Run, static_cast<void*>(this));
      } catch (const std::system_error&) {
        if (k == 0) throw;
        break;  // those started share the tasks
      }
    }
    size_ = threads_.size();
  }
  /// Shutdown().
  ~ThreadPool() { Shutdown(); }
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// Threads running.
  int size() const { return static_cast<int>(size_); }

  /// Hands `task` to the pool (moving from it); false, and `task` is left
  /// as it was, when every thread has a task and `max_waiting` wait
  /// already, or after Shutdown.
  bool TrySubmit(Task&& task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || Beyond(busy_ + queue_.size() + 1) > max_waiting_) return false;
      queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    return true;
  }

  /// Tasks taken that wait for a thread: those beyond size() among the
  /// running and the queued.
  std::size_t waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Beyond(busy_ + queue_.size());
  }

  /// Runs the tasks still queued, then joins the threads; later tasks are
  /// refused. Not from a task of this pool, which would wait for itself.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  std::size_t Beyond(std::size_t tasks) const { return tasks > size_ ? tasks - size_ : 0; }

  // A thread's function, typed without the pool: std::thread's state is
  // instantiated with its argument types, and the library exports such
  // instantiations of the standard library whatever its own visibility.
  static void Run(void* pool) { static_cast<ThreadPool*>(pool)->Work(); }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to run
      Task task = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
      lock.unlock();
      task();
      task = nullptr;  // what the task holds goes before it counts as done
      lock.lock();
      --busy_;
    }
  }

  const std::size_t max_waiting_;
  std::size_t size_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> queue_;
  std::size_t busy_ = 0;  // tasks running
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

/// Calls body(begin, end) over [0, count) in consecutive pieces of `piece`
/// items (the last may be shorter), on at most `threads` threads: the
/// calling thread and a ThreadPool of the others, each taking the next piece
/// as it comes free, so that they finish together however the cost varies
/// from piece to piece. No more threads are started than there are pieces;
/// if the system refuses some, those running do their share. With one
/// thread, or one piece, it is one call body(0, count) on the calling
/// thread, and nothing is allocated; otherwise only the pool's start
/// allocates, whatever `count`.
///
/// The first exception a piece throws is rethrown here once every thread
/// has stopped; the pieces not yet begun are skipped.
template <class Body>
void ParallelFor(std::size_t count, std::size_t piece, int threads, const Body& body) {
  piece = std::max<std::size_t>(piece, 1);
  const std::size_t pieces = count / piece + (count % piece != 0);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(threads, 1)), pieces);
  if (n <= 1) {
    if (count > 0) body(std::size_t{0}, count);
    return;
  }

  struct Shared {
    Shared(const Body& b, std::size_t items, std::size_t each, std::size_t all)
        : body(b), count(items), piece(each), pieces(all) {}
    const Body& body;
    const std::size_t count, piece, pieces;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::exception_ptr error;

    void Work() {
      for (;;) {
        const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= pieces || failed.load(std::memory_order_relaxed)) return;
        const std::size_t begin = k * piece;
        try {
          body(begin, std::min(count, begin + piece));
        } catch (...) {
          std::lock_guard<std::mutex> lock(mutex);
          if (!error) error = std::current_exception();
          failed.store(true, std::memory_order_relaxed);
        }
      }
    }
  } shared(body, count, piece, pieces);

  std::optional<ThreadPool> pool;
  try {
    pool.emplace(static_cast<int>(n - 1));
    for (int k = 0; k < pool->size(); ++k) pool->TrySubmit([&shared] { shared.Work(); });
  } catch (const std::system_error&) {
    // No thread could start: the calling thread does it all.
  } catch (const std::bad_alloc&) {
  }
  shared.Work();
  if (pool) pool->Shutdown();
  if (shared.error) std::rethrow_exception(shared.error);
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_BATCH_THREAD_POOL_H_
