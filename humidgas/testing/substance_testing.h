#ifndef HUMIDGAS_TESTING_SUBSTANCE_TESTING_H_
#define HUMIDGAS_TESTING_SUBSTANCE_TESTING_H_

// Test support shared by the carrier and vapour tests (test binaries only).

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "humidgas/core/gas.h"
#include "humidgas/testing/fields.h"
#include "humidgas/testing/hook_spy.h"
#include "humidgas/core/internal/make.h"

namespace humidgas::internal {

/// A reference value as printed. Its tolerance is half a unit in the last
/// digit printed ("1.1643194" -> 5e-8, "1.758e-05" -> 5e-9); a value printed
/// without a decimal point or exponent ("-999", "1038") must match exactly.
struct Printed {
  Printed(const char* text) : value(std::strtod(text, nullptr)) {  // NOLINT: implicit on purpose
    const char* dot = std::strchr(text, '.');
    const char* exp = std::strpbrk(text, "eE");
    const int exponent = exp ? std::atoi(exp + 1) : 0;
    if (!dot && !exp) return;
    const char* end = exp ? exp : text + std::strlen(text);
    const int decimals = dot ? static_cast<int>(end - dot - 1) : 0;
    tolerance = 0.5 * std::pow(10.0, exponent - decimals);
  }
  Printed(double exact) : value(exact) {}  // NOLINT: a sentinel, matched exactly
  double value;
  double tolerance = 0;
};

inline void ExpectPrinted(double actual, const Printed& expected) {
  EXPECT_NEAR(actual, expected.value, expected.tolerance);
}

/// One reference call and its printed value:
/// HUMIDGAS_REFERENCE(CAzoto().Densita(20, 0, 1.013), "1.1643194").
struct Reference {
  const char* call;
  std::function<double()> compute;
  Printed expected;
};
#define HUMIDGAS_REFERENCE(call, printed) {#call, [] { return call; }, printed}

template <std::size_t N>
void ExpectReferences(const Reference (&references)[N]) {
  for (const Reference& r : references) {
    SCOPED_TRACE(r.call);
    ExpectPrinted(r.compute(), r.expected);
  }
}

/// The hooks a carrier or vapour reaches on its own object, which the
/// substance tests record.
inline const std::vector<std::string> kSubstanceHooks = {"PesoMolecolare", "ClPresSat",
                                                         "ClRappPesi", "ClUmAss"};
inline HookLog SubstanceLog() { return HookLog(kSubstanceHooks); }

template <class C>
std::unique_ptr<CGas> MakeSpy(HookLog& log) {
  return std::make_unique<HookSpy<C>>(log);
}

/// A default-constructed component: its own description number, the rest as
/// CGas leaves it.
inline void ExpectFreshComponent(const CGas& gas, int id) {
  EXPECT_EQ(gas.m_IDDescr, id);
  EXPECT_TRUE(gas.m_Name.empty());
  EXPECT_EQ(gas.m_FrazioneMolare, 0);
  EXPECT_EQ(gas.m_Prop.ID, 0);
  EXPECT_EQ(gas.m_Prop.Densita, humidgas::kNotAvailable);
  EXPECT_EQ(gas.m_Prop.Extra1, 500);
  EXPECT_EQ(gas.m_Prop.Extra6, 0.5);
}

/// Gives every field of `g` a value of its own that no constructor sets.
inline void Scribble(CGas& g) {
  liq& r = g.m_Prop;
  double* doubles[] = {&g.m_Riservato1, &g.m_Riservato2, &g.m_Riservato3, &g.m_Riservato4,
                       &g.m_FrazioneMolare, &g.m_Peso, &g.m_Moli, &r.CaloreSpecifico, &r.Densita,
                       &r.Viscosita, &r.Conducivita, &r.Extra1, &r.Extra2, &r.Extra3, &r.Extra4,
                       &r.Extra5, &r.Extra6};
  double value = 1.5;
  for (double* field : doubles) *field = value++;
  g.m_IDDescr = 4242;
  g.m_Name = L"scribbled";
  r.ID = 7;
  r.Name = L"record";
}

/// Copy construction and assignment of C keep every base field, the source's
/// description number included, and leave the target of class C.
template <class C>
void ExpectCopiesKeepEveryField() {
  C source;
  Scribble(source);
  const C copy(source);
  EXPECT_EQ(Fields(copy), Fields(source));
  C target;
  C& assigned = (target = source);
  EXPECT_EQ(&assigned, &target);
  EXPECT_EQ(Fields(target), Fields(source));
  const CGas& as_base = target;
  EXPECT_EQ(typeid(as_base), typeid(C));
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_SUBSTANCE_TESTING_H_
