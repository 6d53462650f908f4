#ifndef HUMIDGAS_CARRIERS_CARRIERS_H_
#define HUMIDGAS_CARRIERS_CARRIERS_H_

#include "humidgas/core/gas.h"

// Permanent gases that carry water vapour in place of dry air. Each keeps the
// water curve and every psychrometric operation of CGas, which reach the new
// carrier through the overridden hooks. Their transport and heat-capacity fits
// take t in °C directly; only the densities convert to kelvin.

/// Nitrogen carrying water (description number 52050, code 2 in a mixture).
class HUMIDGAS_API CAzoto : public CGas {
 public:
  CAzoto();
  CAzoto(const CAzoto& other);
  CAzoto& operator=(const CAzoto& other);
  ~CAzoto() override;

  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  /// As CGas::ClUmAss, but -99 above 100.1 % instead of clamping at 100.
  double ClUmAss(double t, double ur, double p) override;
  double ClRappPesi() override;
};

/// Hydrogen carrying water (description number 52190; no mixture code).
class HUMIDGAS_API CIdrogeno : public CGas {
 public:
  CIdrogeno();
  CIdrogeno(const CIdrogeno& other);
  CIdrogeno& operator=(const CIdrogeno& other);
  ~CIdrogeno() override;

  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  /// As CGas::ClUmAss, but -99 above 100.1 % instead of clamping at 100.
  double ClUmAss(double t, double ur, double p) override;
  double ClRappPesi() override;
};

/// Methane carrying water (description number 52180; no mixture code).
class HUMIDGAS_API CMetano : public CGas {
 public:
  CMetano();
  CMetano(const CMetano& other);
  CMetano& operator=(const CMetano& other);
  ~CMetano() override;

  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  double ClRappPesi() override;
};

/// Argon carrying water (description number 52250, code 8 in a mixture).
class HUMIDGAS_API CArgon : public CGas {
 public:
  CArgon();
  CArgon(const CArgon& other);
  CArgon& operator=(const CArgon& other);
  ~CArgon() override;

  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  double ClRappPesi() override;
};

#endif  // HUMIDGAS_CARRIERS_CARRIERS_H_
