// Replaces the global allocation functions. Kept alone in this file, where no
// call site sees them inlined; exported from the program so that the dynamic
// linker binds the shared library's operator new to these as well.
#include "humidgas/testing/allocation_hooks.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace humidgas::internal {
namespace {

std::atomic<std::uint64_t> g_allocations{0};
// Allocations still granted before the next one fails; negative: never fail.
std::atomic<long> g_grants_before_failure{-1};

void CountOrFail() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  long grants = g_grants_before_failure.load(std::memory_order_relaxed);
  while (grants >= 0 && !g_grants_before_failure.compare_exchange_weak(
                            grants, grants - 1, std::memory_order_relaxed)) {
  }
  if (grants == 0) throw std::bad_alloc();
}

void* Allocate(std::size_t size) {
  CountOrFail();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  CountOrFail();
  const std::size_t a = static_cast<std::size_t>(align);
  const std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc needs a multiple
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t AllocationsSoFar() { return g_allocations.load(std::memory_order_relaxed); }

void FailAllocationAfter(long grants) {
  g_grants_before_failure.store(grants, std::memory_order_relaxed);
}

}  // namespace humidgas::internal

using humidgas::internal::Allocate;
using humidgas::internal::AllocateAligned;

#define HUMIDGAS_VISIBLE __attribute__((visibility("default")))

HUMIDGAS_VISIBLE void* operator new(std::size_t size) { return Allocate(size); }
HUMIDGAS_VISIBLE void* operator new[](std::size_t size) { return Allocate(size); }
HUMIDGAS_VISIBLE void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
HUMIDGAS_VISIBLE void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
HUMIDGAS_VISIBLE void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
HUMIDGAS_VISIBLE void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}

HUMIDGAS_VISIBLE void operator delete(void* p) noexcept { std::free(p); }
HUMIDGAS_VISIBLE void operator delete[](void* p) noexcept { std::free(p); }
HUMIDGAS_VISIBLE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
HUMIDGAS_VISIBLE void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
HUMIDGAS_VISIBLE void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
HUMIDGAS_VISIBLE void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
HUMIDGAS_VISIBLE void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
HUMIDGAS_VISIBLE void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
