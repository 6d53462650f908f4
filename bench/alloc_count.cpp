// Replaces the global allocation functions of the benchmark binary so that
// every allocation is counted, including those the library and the standard
// library make: the dynamic linker binds their operator new to this one.

#include <cstdint>
#include <cstdlib>
#include <new>

#include "bench/harness.h"

namespace {

// Per thread, so counting costs no atomic operation; the benchmarks run on
// the main thread.
thread_local std::uint64_t allocations = 0;

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  ++allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  const std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc needs a multiple
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t humidgas::bench::AllocationsSoFar() { return allocations; }

#define HUMIDGAS_BENCH_VISIBLE __attribute__((visibility("default")))

HUMIDGAS_BENCH_VISIBLE void* operator new(std::size_t size) { return Allocate(size); }
HUMIDGAS_BENCH_VISIBLE void* operator new[](std::size_t size) { return Allocate(size); }
HUMIDGAS_BENCH_VISIBLE void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
HUMIDGAS_BENCH_VISIBLE void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
HUMIDGAS_BENCH_VISIBLE void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
HUMIDGAS_BENCH_VISIBLE void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}

HUMIDGAS_BENCH_VISIBLE void operator delete(void* p) noexcept { std::free(p); }
HUMIDGAS_BENCH_VISIBLE void operator delete[](void* p) noexcept { std::free(p); }
HUMIDGAS_BENCH_VISIBLE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
HUMIDGAS_BENCH_VISIBLE void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
HUMIDGAS_BENCH_VISIBLE void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
HUMIDGAS_BENCH_VISIBLE void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
HUMIDGAS_BENCH_VISIBLE void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
HUMIDGAS_BENCH_VISIBLE void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
