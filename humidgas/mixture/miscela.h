#ifndef HUMIDGAS_MIXTURE_MISCELA_H_
#define HUMIDGAS_MIXTURE_MISCELA_H_

#include <memory>
#include <string>
#include <vector>

#include "humidgas/core/gas.h"

/// A mixture built from component codes. The first component added is the
/// carrier and the second the vapour; every property and psychrometric
/// operation combines the two, so any carrier and vapour pair answers (for
/// example acetone in nitrogen). Further components count only in the
/// composition (totals, mole fractions, mean molecular weight).
///
/// Component codes: 1 air, 2 nitrogen, 8 argon, 100 ethyl acetate, 101 DMF,
/// 102 methyl acetate, 103 methanol, 104 ethanol, 105 acetone, 106 steam,
/// 107 perchloroethylene, 108 dichloromethane, 109 xylene, 110
/// trichloroethylene, 111 decalin, 112 pentane, 113 heptane, 114 toluene,
/// 115 isopropanol. Other codes are ignored.
///
/// A property rule asked for before its component has been added answers
/// -99 (humidgas::kNotAvailable): a carrier alone answers only Conducivita,
/// Viscosita and PesoMolecolare. The operations written once in CGas that
/// compute on those answers without testing them do not pass the -99 on:
/// they turn it into plausible numbers, which are what their formulas give
/// (for an empty mixture or a carrier alone, ClUmRel(20, 10, 1) is 0.0102,
/// ClUmSpec(15, 20, 1) 49067 and ClTEnt a temperature at the end of its
/// search, such as 60; ClTEntUm likewise). ClEntalpia, ClEntalpia2, ClTRug1
/// and ClTBulboUmido answer -99. Check the composition (a carrier and a
/// vapour added) before using a mixture.
class HUMIDGAS_API CMiscela : public CGas {
 public:
  CMiscela();
  CMiscela(const CMiscela&) = delete;
  CMiscela& operator=(const CMiscela&) = delete;
  ~CMiscela() override;

  /// Creates the component of `code` with `amount` by weight (any consistent
  /// unit) and refreshes every component's mole fraction. An unknown code
  /// leaves the mixture unchanged.
  void AddComponent(int code, double amount);
  /// Description number of the component in slot `index`.
  /// @throws std::invalid_argument for a slot that holds no component.
  int GetComponentIDDescr(int index);
  /// Copy of the name of the component in slot `index`.
  /// @throws std::invalid_argument for a slot that holds no component.
  std::wstring GetComponentName(int index);
  /// Sum of the amounts by weight of all components.
  double ClPesoTotale();

  /// Mean molecular weight, kg/kmol, weighted by mole fraction.
  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  double ClEntalpia1(double t, double xk, double p) override;
  double ClPresSat(double t) override;
  double ClUmAss(double t, double ur, double p) override;
  double ClTRug(double t, double h, double p) override;
  double ClUm(double h, double t, double p) override;
  double TempBoll() override;
  double ClRappPesi() override;

 protected:
  double ClMoliTotali();
  void CalcolaFrazioniMolari();

  std::vector<std::unique_ptr<CGas>> m_Components;
  int m_NumComponents;
  CGas* m_pVapore;
  CGas* m_pGas;
};

#endif  // HUMIDGAS_MIXTURE_MISCELA_H_
