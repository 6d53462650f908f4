#ifndef HUMIDGAS_CORE_INTERNAL_MAKE_H_
#define HUMIDGAS_CORE_INTERNAL_MAKE_H_

// The factory of every table of classes: the mixture's codes, the substance
// table, the tests and the fuzzer.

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

#endif  // HUMIDGAS_CORE_INTERNAL_MAKE_H_
