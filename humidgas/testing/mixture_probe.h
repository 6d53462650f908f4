#ifndef HUMIDGAS_TESTING_MIXTURE_PROBE_H_
#define HUMIDGAS_TESTING_MIXTURE_PROBE_H_

// Test support (test binaries, benchmarks and the fuzzer only).

#include <cstddef>
#include <memory>
#include <utility>

#include "humidgas/mixture/miscela.h"

namespace humidgas::internal {

/// A mixture with its protected state open to the checks, that can also put
/// a hand-made component in the next slot the way AddComponent places its
/// own.
class MixtureProbe : public CMiscela {
 public:
  using CMiscela::CalcolaFrazioniMolari;
  using CMiscela::ClMoliTotali;
  using CMiscela::m_Components;
  using CMiscela::m_NumComponents;
  using CMiscela::m_pGas;
  using CMiscela::m_pVapore;

  int Count() const { return m_NumComponents; }
  std::size_t Slots() const { return m_Components.size(); }
  CGas* Slot(std::size_t i) const { return m_Components[i].get(); }
  CGas* Carrier() const { return m_pGas; }
  CGas* Vapour() const { return m_pVapore; }

  /// Places `component` in the next slot (growing the array past the fifth)
  /// and makes it the carrier or the vapour when it is the first or second.
  CGas* Install(std::unique_ptr<CGas> component) {
    const std::size_t slot = static_cast<std::size_t>(m_NumComponents);
    if (slot >= m_Components.size()) m_Components.resize(slot + 1);
    m_Components[slot] = std::move(component);
    ++m_NumComponents;
    if (m_NumComponents == 1) m_pGas = m_Components[0].get();
    if (m_NumComponents == 2) m_pVapore = m_Components[1].get();
    return m_Components[slot].get();
  }
};

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_MIXTURE_PROBE_H_
