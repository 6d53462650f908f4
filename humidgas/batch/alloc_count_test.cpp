// The global allocation functions of the batch test program: each counts
// the allocation, so that a test can show a batch allocates nothing per row.
// Kept alone in this file, where no call site sees them inlined.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace humidgas {
namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

std::uint64_t AllocationsSoFar() { return g_allocations.load(); }

}  // namespace humidgas

void* operator new(std::size_t size) {
  humidgas::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
