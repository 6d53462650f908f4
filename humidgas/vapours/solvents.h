#ifndef HUMIDGAS_VAPOURS_SOLVENTS_H_
#define HUMIDGAS_VAPOURS_SOLVENTS_H_

#include "humidgas/core/gas.h"

// The fifteen organic solvents a mixture can carry as its vapour. Each
// supplies molecular weight (kg/kmol), boiling point (°C), saturation pressure
// (kPa at t °C) and its inverse (°C at ps kPa), specific heat (J/(kg K); the
// humidity and pressure arguments are ignored) and latent heat (J/kg). Their
// conductivity, density and viscosity are those of CGas.

// Antoine-equation solvents: ClTempSat is the exact algebraic inverse of
// ClPresSat.

/// Ethyl acetate (description number 52070, code 100 in a mixture).
class HUMIDGAS_API CEtilAcetato : public CGas {
 public:
  CEtilAcetato();
  CEtilAcetato(const CEtilAcetato& other);
  CEtilAcetato& operator=(const CEtilAcetato& other);
  ~CEtilAcetato() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Acetone (description number 52080, code 105 in a mixture).
class HUMIDGAS_API CAcetone : public CGas {
 public:
  CAcetone();
  CAcetone(const CAcetone& other);
  CAcetone& operator=(const CAcetone& other);
  ~CAcetone() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Methyl acetate (description number 52090, code 102 in a mixture).
class HUMIDGAS_API CMetilAcetato : public CGas {
 public:
  CMetilAcetato();
  CMetilAcetato(const CMetilAcetato& other);
  CMetilAcetato& operator=(const CMetilAcetato& other);
  ~CMetilAcetato() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Methanol (description number 52100, code 103 in a mixture).
class HUMIDGAS_API CMetanolo : public CGas {
 public:
  CMetanolo();
  CMetanolo(const CMetanolo& other);
  CMetanolo& operator=(const CMetanolo& other);
  ~CMetanolo() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Ethanol (description number 52110, code 104 in a mixture).
class HUMIDGAS_API CEtanolo : public CGas {
 public:
  CEtanolo();
  CEtanolo(const CEtanolo& other);
  CEtanolo& operator=(const CEtanolo& other);
  ~CEtanolo() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Dimethylformamide (description number 52120, code 101 in a mixture).
class HUMIDGAS_API CDMF : public CGas {
 public:
  CDMF();
  CDMF(const CDMF& other);
  CDMF& operator=(const CDMF& other);
  ~CDMF() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Perchloroethylene (description number 52140, code 107 in a mixture).
class HUMIDGAS_API CPercloroEtilene : public CGas {
 public:
  CPercloroEtilene();
  CPercloroEtilene(const CPercloroEtilene& other);
  CPercloroEtilene& operator=(const CPercloroEtilene& other);
  ~CPercloroEtilene() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Dichloromethane (description number 52150, code 108 in a mixture).
class HUMIDGAS_API CDicloroMetano : public CGas {
 public:
  CDicloroMetano();
  CDicloroMetano(const CDicloroMetano& other);
  CDicloroMetano& operator=(const CDicloroMetano& other);
  ~CDicloroMetano() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Xylene (dimethylbenzene) (description number 52160, code 109 in a mixture).
class HUMIDGAS_API CDimetilBenzene : public CGas {
 public:
  CDimetilBenzene();
  CDimetilBenzene(const CDimetilBenzene& other);
  CDimetilBenzene& operator=(const CDimetilBenzene& other);
  ~CDimetilBenzene() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Trichloroethylene (description number 52170, code 110 in a mixture).
class HUMIDGAS_API CTricloroetilene : public CGas {
 public:
  CTricloroetilene();
  CTricloroetilene(const CTricloroetilene& other);
  CTricloroetilene& operator=(const CTricloroetilene& other);
  ~CTricloroetilene() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

// DIPPR-type solvents: correlations on a clamped temperature range;
// ClTempSat bisects the class's own ClPresSat within a fixed window and always
// returns a temperature inside it.

/// Decalin (description number 52200, code 111 in a mixture).
class HUMIDGAS_API CDecalin : public CGas {
 public:
  CDecalin();
  CDecalin(const CDecalin& other);
  CDecalin& operator=(const CDecalin& other);
  ~CDecalin() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Pentane (description number 52210, code 112 in a mixture).
class HUMIDGAS_API CPentano : public CGas {
 public:
  CPentano();
  CPentano(const CPentano& other);
  CPentano& operator=(const CPentano& other);
  ~CPentano() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Heptane (description number 52220, code 113 in a mixture).
class HUMIDGAS_API CEptano : public CGas {
 public:
  CEptano();
  CEptano(const CEptano& other);
  CEptano& operator=(const CEptano& other);
  ~CEptano() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Toluene (description number 52230, code 114 in a mixture).
class HUMIDGAS_API CToluene : public CGas {
 public:
  CToluene();
  CToluene(const CToluene& other);
  CToluene& operator=(const CToluene& other);
  ~CToluene() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

/// Isopropanol (description number 52240, code 115 in a mixture).
class HUMIDGAS_API CIsoPropanolo : public CGas {
 public:
  CIsoPropanolo();
  CIsoPropanolo(const CIsoPropanolo& other);
  CIsoPropanolo& operator=(const CIsoPropanolo& other);
  ~CIsoPropanolo() override;

  double PesoMolecolare() override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

#endif  // HUMIDGAS_VAPOURS_SOLVENTS_H_
