#ifndef HUMIDGAS_TESTING_ALLOCATION_HOOKS_H_
#define HUMIDGAS_TESTING_ALLOCATION_HOOKS_H_

// The global allocation functions of a test or benchmark program that links
// allocation_hooks.cpp: every allocation is counted, including those the
// library and the standard library make, and one can be made to fail.

#include <cstdint>

namespace humidgas::internal {

/// Allocations made so far by the whole program, on every thread.
std::uint64_t AllocationsSoFar();

/// The allocation after the next `grants` ones throws std::bad_alloc (once);
/// a negative count never fails.
void FailAllocationAfter(long grants);

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_ALLOCATION_HOOKS_H_
