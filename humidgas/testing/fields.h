#ifndef HUMIDGAS_TESTING_FIELDS_H_
#define HUMIDGAS_TESTING_FIELDS_H_

// Test support (test binaries, benchmarks and the fuzzer only): every field
// of a component and of its property record, for comparing two whole.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "humidgas/core/gas.h"

namespace humidgas::internal {

/// Every field of a property record, in declaration order.
inline auto RecordFields(const liq& r) {
  return std::make_tuple(r.ID, r.Name, r.CaloreSpecifico, r.Densita, r.Viscosita, r.Conducivita,
                         r.Extra1, r.Extra2, r.Extra3, r.Extra4, r.Extra5, r.Extra6);
}

/// Every field of a component, its property record's included, in
/// declaration order. EXPECT_EQ(Fields(a), Fields(b)) prints both on failure.
inline auto Fields(const CGas& g) {
  return std::tuple_cat(std::make_tuple(g.m_Riservato1, g.m_Riservato2, g.m_Riservato3,
                                        g.m_Riservato4, g.m_FrazioneMolare, g.m_Peso, g.m_Moli,
                                        g.m_IDDescr, g.m_Name),
                        RecordFields(g.m_Prop));
}

/// The bits of `v`, for comparisons that print both sides.
inline std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

/// Doubles equal to the bit (a NaN equals the same NaN, 0 differs from -0);
/// anything else by ==.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
template <class T>
bool SameBits(const T& a, const T& b) {
  return a == b;
}

template <class Tuple, std::size_t... I>
bool SameBitsEach(const Tuple& a, const Tuple& b, std::index_sequence<I...>) {
  return (SameBits(std::get<I>(a), std::get<I>(b)) && ...);
}

/// Every field of two records the same, doubles to the bit.
inline bool SameRecord(const liq& a, const liq& b) {
  const auto fa = RecordFields(a), fb = RecordFields(b);
  return SameBitsEach(fa, fb, std::make_index_sequence<std::tuple_size_v<decltype(fa)>>{});
}

/// Every field of two components the same, doubles to the bit.
inline bool SameFields(const CGas& a, const CGas& b) {
  const auto fa = Fields(a), fb = Fields(b);
  return SameBitsEach(fa, fb, std::make_index_sequence<std::tuple_size_v<decltype(fa)>>{});
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_FIELDS_H_
