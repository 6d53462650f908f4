#ifndef HUMIDGAS_TESTING_MAKE_H_
#define HUMIDGAS_TESTING_MAKE_H_

// Test support (test binaries, benchmarks and the fuzzer only).

#include <memory>

#include "humidgas/core/gas.h"

namespace humidgas::internal {

/// A default-constructed component of class C, held as a CGas: what a table
/// of classes stores as `std::unique_ptr<CGas> (*)()`.
template <class C>
std::unique_ptr<CGas> Make() {
  return std::make_unique<C>();
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_MAKE_H_
