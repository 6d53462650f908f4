#ifndef HUMIDGAS_MIXTURE_GEN_GAS_H_
#define HUMIDGAS_MIXTURE_GEN_GAS_H_

#include "humidgas/core/gas.h"

/// A user-defined gas: its transport and thermal properties are the constants
/// of a record the host supplies, whatever the temperature, humidity or
/// pressure asked for. What it cannot know (molecular weight, saturation
/// curve, boiling point, latent heat) answers 0. Description number 52080;
/// it has no mixture code.
class HUMIDGAS_API CGenGas : public CGas {
 public:
  CGenGas();
  CGenGas(const CGenGas& other);
  CGenGas& operator=(const CGenGas& other);
  ~CGenGas() override;

  /// Replaces the whole property record; nothing is validated.
  void SetProperty(liq prop);

  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  double ClPresSat(double t) override;
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
  /// A copy of the record last given to SetProperty; m_Prop is left alone.
  liq Proprieta(double t, double ur, double p) override;

 protected:
  liq m_UserProp;
};

#endif  // HUMIDGAS_MIXTURE_GEN_GAS_H_
