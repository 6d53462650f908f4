#include "humidgas/mixture/miscela.h"

#include <cstddef>
#include <stdexcept>
#include <utility>

#include "humidgas/carriers/carriers.h"
#include "humidgas/core/internal/make.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/vapours/vapore.h"

namespace {

using humidgas::internal::Make;

struct ComponentCode {
  int code;
  std::unique_ptr<CGas> (*make)();
};

// The component codes of the substance table; a code not listed, and the 0
// of a substance without a code, create nothing.
constexpr ComponentCode kComponentCodes[] = {
#define HUMIDGAS_SUBSTANCE(C, exports, role, own, code, id, name, aliases, atmosphere, lel_kind, lel, \
                           uel, lel_entry, note, liquid_cp, liquid_source)                         \
  {code, &Make<C>},
#include "humidgas/data/substances.def"
#undef HUMIDGAS_SUBSTANCE
};

// The answer of a property rule whose carrier or vapour has not been added
// yet.
using humidgas::kNotAvailable;

// The component in `index`; an index outside the array, or a slot no
// component has reached yet, is an invalid argument.
CGas& ComponentAt(const std::vector<std::unique_ptr<CGas>>& slots, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= slots.size() || !slots[index]) {
    throw std::invalid_argument("no mixture component at this index");
  }
  return *slots[index];
}

}  // namespace

CMiscela::CMiscela() : m_Components(5), m_NumComponents(0), m_pVapore(nullptr), m_pGas(nullptr) {}

CMiscela::~CMiscela() {
  // Slot order, each component once through its virtual destructor.
  for (auto& component : m_Components) component.reset();
  m_Components.clear();
}

void CMiscela::AddComponent(int code, double amount) {
  std::unique_ptr<CGas> (*make)() = nullptr;
  for (const ComponentCode& entry : kComponentCodes) {
    if (entry.code != 0 && entry.code == code) {
      make = entry.make;
      break;
    }
  }
  if (make == nullptr) return;

  // Create first and grow second, so that an allocation failure in either
  // leaves the mixture as it was and frees what was made.
  std::unique_ptr<CGas> created = make();
  const std::size_t slot = static_cast<std::size_t>(m_NumComponents);
  if (slot >= m_Components.size()) m_Components.resize(slot + 1);
  m_Components[slot] = std::move(created);
  ++m_NumComponents;

  CGas& component = *m_Components[slot];
  component.m_Peso = amount;
  component.m_Moli = amount / component.PesoMolecolare();
  if (m_NumComponents == 1) m_pGas = m_Components[0].get();
  if (m_NumComponents == 2) m_pVapore = m_Components[1].get();
  CalcolaFrazioniMolari();
}

int CMiscela::GetComponentIDDescr(int index) { return ComponentAt(m_Components, index).m_IDDescr; }

std::wstring CMiscela::GetComponentName(int index) { return ComponentAt(m_Components, index).m_Name; }

double CMiscela::ClMoliTotali() {
  double total = 0;
  for (int i = 0; i < m_NumComponents; ++i) total += m_Components[i]->m_Moli;
  return total;
}

void CMiscela::CalcolaFrazioniMolari() {
  // With every amount 0 the fractions are 0/0: NaN, on purpose.
  const double total = ClMoliTotali();
  for (int i = 0; i < m_NumComponents; ++i) {
    m_Components[i]->m_FrazioneMolare = m_Components[i]->m_Moli / total;
  }
}

double CMiscela::ClPesoTotale() {
  double total = 0;
  for (int i = 0; i < m_NumComponents; ++i) total += m_Components[i]->m_Peso;
  return total;
}

double CMiscela::PesoMolecolare() {
  double mean = 0;
  for (int i = 0; i < m_NumComponents; ++i) {
    CGas& component = *m_Components[i];
    mean += component.PesoMolecolare() * component.m_FrazioneMolare;
  }
  return mean;
}

// The property rules: each asks its carrier (m_pGas) and its vapour
// (m_pVapore) for their own dry values, relative humidity 0, and brings the
// mixture's humidity in itself. Components beyond the second never take part.

double CMiscela::TempBoll() {
  if (m_pVapore == nullptr) return kNotAvailable;
  return m_pVapore->TempBoll();
}

double CMiscela::Conducivita(double t) {
  if (m_pGas == nullptr) return kNotAvailable;
  return m_pGas->Conducivita(t);
}

double CMiscela::Viscosita(double t, double) {
  if (m_Components.empty() || m_Components[0] == nullptr) return kNotAvailable;
  return m_Components[0]->Viscosita(t, 0);
}

double CMiscela::ClPresSat(double t) {
  if (m_pVapore == nullptr) return kNotAvailable;
  return m_pVapore->ClPresSat(t);
}

double CMiscela::ClRappPesi() {
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  const double MV = m_pVapore->PesoMolecolare();
  const double MG = m_pGas->PesoMolecolare();
  return MV / MG;
}

double CMiscela::CaloreSpecifico(double t, double ur, double p) {
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  // No early answer for ur = 0: X is then 0 and the result cpG.
  const double X = ClUmAss(t, ur, p) / 1000;
  const double cpG = m_pGas->CaloreSpecifico(t, 0, p);
  const double cpV = m_pVapore->CaloreSpecifico(t, 0, p);
  return (cpG + X * cpV) / (1 + X);
}

double CMiscela::Densita(double t, double ur, double p) {
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  // Unlike humid air, a negative humidity is used as it comes, not -999.
  const double R = ClRappPesi();
  const double X = ClUmAss(t, ur, p) / 1000;
  const double rhoG = m_pGas->Densita(t, 0, p);
  return rhoG * R * (1 + X) / (R + X);
}

double CMiscela::ClEntalpia1(double t, double x, double p) {
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  const double cpV = m_pVapore->CaloreSpecifico(t, 0, p);
  const double r = m_pVapore->CaloreLatenteEvap();
  const double cpG = m_pGas->CaloreSpecifico(t, 0, p);
  return cpG * t + x * (r + cpV * t);
}

double CMiscela::ClUmAss(double t, double ur, double p) {
  if (ur == 0) return 0;
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  // Neither clamped above 100 % nor rejected below 0; a vapour pressure at
  // the total pressure divides by zero.
  const double pv = m_pVapore->ClPresSat(t) * ur / 100;
  const double MV = m_pVapore->PesoMolecolare();
  const double MG = m_pGas->PesoMolecolare();
  return 1000 * (MV / MG) * pv / (100 * p - pv);
}

double CMiscela::ClTRug(double t, double h, double p) {
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  const double cpG = m_pGas->CaloreSpecifico(t, 0, p);
  const double cpV = m_pVapore->CaloreSpecifico(t, 0, p);
  const double r = m_pVapore->CaloreLatenteEvap();
  const double X = (h - cpG * t) / (r + cpV * t);
  const double MV = m_pVapore->PesoMolecolare();
  const double MG = m_pGas->PesoMolecolare();
  const double pv = 100 * p * X / (MV / MG + X);  // kPa
  if (pv < 1e-05) return humidgas::kNoDewPoint;  // a NaN pressure goes on to the vapour's curve
  return m_pVapore->ClTempSat(pv);
}

double CMiscela::ClUm(double h, double t, double p) {
  if (h == 0) return 0;
  if (m_pGas == nullptr || m_pVapore == nullptr) return kNotAvailable;
  const double cpG = m_pGas->CaloreSpecifico(t, 0, p);
  const double cpV = m_pVapore->CaloreSpecifico(t, 0, p);
  const double r = m_pVapore->CaloreLatenteEvap();
  const double X = (h - cpG * t) / (r + cpV * t);
  const double R = ClRappPesi();
  const double pv = 100 * p * X / (R + X);
  return 100 * pv / ClPresSat(t);
}
